// A private nginx for the browser tests and benchmarks: Debian's nginx
// serving one folder on a free loopback port, from a temporary prefix with
// its own configuration (Debian's MIME types, nothing else of the system's
// set-up, and what a test adds) and an access log that says when each
// request ended and how many bytes of body it sent. Never the system's
// service: started here, stopped here.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const net = require('node:net');
const path = require('node:path');
const { spawn, spawnSync, execFileSync } = require('node:child_process');
const { freePort } = require('./ports.js');

const nginxPath = process.env.NGINX_PATH || '/usr/sbin/nginx';
const mimeTypes = '/etc/nginx/mime.types';

// Workers of a master run by root take the user the configuration names;
// the folder to serve is this user's, so they run as this user too.
function userLine() {
  if (process.getuid() !== 0) return '';
  const group = execFileSync('id', ['-gn'], { encoding: 'utf8' }).trim();
  return `user ${os.userInfo().username} ${group};`;
}

// settings: directives for the server block, as a site's configuration
// would hold them (the benchmarks add none).
function configuration(prefix, folder, port, settings) {
  const inPrefix = (name) => path.join(prefix, name);
  return `${userLine()}
worker_processes 2;
pid ${inPrefix('nginx.pid')};
error_log ${inPrefix('error.log')} warn;
events { worker_connections 256; }
http {
    include ${mimeTypes};
    default_type application/octet-stream;
    sendfile on;
    log_format bench '$msec $status $body_bytes_sent $bytes_sent $request_uri';
    access_log ${inPrefix('access.log')} bench;
    client_body_temp_path ${inPrefix('client_body')};
    proxy_temp_path ${inPrefix('proxy')};
    fastcgi_temp_path ${inPrefix('fastcgi')};
    uwsgi_temp_path ${inPrefix('uwsgi')};
    scgi_temp_path ${inPrefix('scgi')};
    server {
        listen 127.0.0.1:${port};
        root ${folder};
${settings}
    }
}
`;
}

// Resolves once something answers on the port, or rejects when the server
// has exited or not answered within the time.
function answering(port, child, { timeout = 10000 } = {}) {
  const end = Date.now() + timeout;
  return new Promise((resolve, reject) => {
    const attempt = () => {
      if (child.exitCode !== null) {
        reject(new Error(`nginx exited with ${child.exitCode}`));
        return;
      }
      const socket = net.connect(port, '127.0.0.1');
      socket.once('connect', () => { socket.destroy(); resolve(); });
      socket.once('error', () => {
        socket.destroy();
        if (Date.now() > end) reject(new Error(`nginx did not answer on port ${port}`));
        else setTimeout(attempt, 20);
      });
    };
    attempt();
  });
}

// One request of the access log: when it ended (ms since the epoch), its
// status, the body's bytes, all bytes sent and the path asked for.
function parseLogLine(line) {
  const [msec, status, body, sent, uri] = line.split(' ');
  return { end: Number(msec) * 1000, status: Number(status), body: Number(body), sent: Number(sent), uri };
}

// Serves folder. Resolves to { origin, requests(), stop() }; requests()
// reads the access log as it is now.
async function startNginx(folder, { settings = '' } = {}) {
  if (!fs.existsSync(nginxPath)) throw new Error(`no ${nginxPath}: install Debian's nginx (tools/setup does)`);
  const prefix = fs.mkdtempSync(path.join(os.tmpdir(), 'corvasel-nginx-'));
  let lastError;
  for (let attempt = 0; attempt < 5; attempt++) {
    const port = await freePort();
    const conf = path.join(prefix, 'nginx.conf');
    fs.writeFileSync(conf, configuration(prefix, path.resolve(folder), port, settings));
    const child = spawn(nginxPath, ['-p', prefix, '-e', path.join(prefix, 'error.log'), '-c', conf, '-g', 'daemon off;'],
      { stdio: ['ignore', 'ignore', 'pipe'] });
    let errors = '';
    child.stderr.on('data', (data) => { errors += data; });
    // Should the benchmark end before stop(): the server and its prefix too.
    const stopNow = () => {
      if (child.exitCode === null) child.kill('SIGTERM');
      fs.rmSync(prefix, { recursive: true, force: true });
    };
    process.once('exit', stopNow);
    try {
      await answering(port, child);
    } catch (error) {
      if (child.exitCode === null) child.kill('SIGTERM');
      process.removeListener('exit', stopNow);
      // Another program may have taken the port first: try another one.
      lastError = new Error(`${error.message}: ${errors.trim()}`);
      continue;
    }
    const log = path.join(prefix, 'access.log');
    return {
      origin: `http://127.0.0.1:${port}`,
      // nginx -v answers on standard error.
      version: spawnSync(nginxPath, ['-v'], { encoding: 'utf8' }).stderr.trim(),
      requests: () => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8').split('\n').filter(Boolean).map(parseLogLine) : []),
      stop: () => new Promise((resolve) => {
        process.removeListener('exit', stopNow);
        const done = () => { fs.rmSync(prefix, { recursive: true, force: true }); resolve(); };
        if (child.exitCode !== null) {
          done();
          return;
        }
        child.once('exit', done);
        // A graceful stop: the master waits for its workers.
        child.kill('SIGQUIT');
      }),
    };
  }
  fs.rmSync(prefix, { recursive: true, force: true });
  throw lastError;
}

module.exports = { startNginx };
