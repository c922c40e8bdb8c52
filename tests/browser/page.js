// Helpers for the browser tests and the benchmark: assemble pages in the
// program's page format from the resource files and the page script's
// pieces as the build leaves them, write the glyph pictures
// beside them, serve a folder over loopback HTTP and start Chromium.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const http = require('node:http');
const os = require('node:os');
const zlib = require('node:zlib');
const { pathToFileURL } = require('node:url');
const { spawnSync, execFileSync } = require('node:child_process');

const resources = path.join(__dirname, '..', '..', 'resources');

// The lines of a resource file, without their line ends.
function resourceLines(name) {
  const text = fs.readFileSync(path.join(resources, name), 'utf8');
  const lines = text.split(/\r?\n/);
  if (lines[lines.length - 1] === '') lines.pop();
  return lines;
}

// The page script's pieces as the build strips them, with the list of which
// options need each ("every" for every page, else any of a comma list). ctest names the folder; run
// by hand, the build folder of this checkout has it.
const scriptFolder = process.env.CORVASEL_PAGE_SCRIPT || path.join(__dirname, '..', '..', 'build', 'output', 'page-script');

function scriptPieces() {
  const listing = path.join(scriptFolder, 'pieces.txt');
  if (!fs.existsSync(listing)) throw new Error(`No page script in ${scriptFolder}: build the project first (cmake --build build).`);
  return fs.readFileSync(listing, 'utf8').split('\n').filter((line) => line !== '').map((line) => {
    const [feature, file] = line.split(' ');
    return { feature, file: path.join(scriptFolder, file) };
  });
}

// The options that page script pieces are made for, besides "every".
function scriptFeatures() {
  return [...new Set(scriptPieces().flatMap((piece) => piece.feature.split(/[,+]/)).filter((feature) => feature !== 'every'))];
}

// The page script as a page with the given options carries it (e.g.
// ['search', 'details']), as its lines.
function pageScriptLines(features = []) {
  const text = scriptPieces().filter((piece) => piece.feature === 'every' || piece.feature.split(',').some((wanted) => wanted.split('+').every((feature) => features.includes(feature))))
    .map((piece) => fs.readFileSync(piece.file, 'utf8')).join('');
  return text.split('\n').slice(0, -1);
}

// The options a page with these setting lines is made with, as the program
// sets them: "USESEARCH = 1" is the search option.
function featuresOfSettings(lines) {
  const names = { USESEARCH: 'search', USEDETAILS: 'details' };
  const features = [];
  for (const line of lines) {
    const setting = /^(\w+) = (.*)$/.exec(line);
    if (setting && names[setting[1]] && Number(setting[2])) features.push(names[setting[1]]);
  }
  return features;
}

const defaultSettings = {
  USETEXTLINKS: 1,
  STARTALLOPEN: 0,
  USEFRAMES: 0,
  USEICONS: 0,
  WRAPTEXT: 1,
  PRESERVESTATE: 1,
};

const rootStatement = 'level0 = gFld("<b>Vandrel\u4e4b\u6a94\u6848\u6a39\u72c0\u8d85\u9023\u7d50</b>", "javascript:undefined")';

// The page text (a JavaScript string, not yet encoded): template with the
// script body in its line form, settings block, root statement, the given
// statements, trailer, and the final CR LF. `settings` overrides values of
// the settings block; `extraSettings` are more lines appended to it;
// `scriptLines` stand in for the page script that the settings call for (the
// benchmark's other scripts);
// `root` stands in for the root statement (a page with its own title).
function pageText(statements, { settings = {}, extraSettings = [], scriptLines, root = rootStatement } = {}) {
  const template = [
    ...resourceLines('page-head.txt'),
    ...(scriptLines || pageScriptLines(featuresOfSettings(extraSettings))),
    ...resourceLines('page-tail.txt'),
  ];
  const last = template.pop();
  let text = template.map((line) => line + '\r\n\r\n').join('') + last;
  const values = { ...defaultSettings, ...settings };
  for (const name of Object.keys(defaultSettings)) text += `${name} = ${values[name]}\r\n`;
  for (const line of extraSettings) text += line + '\r\n';
  text += '\r\n';
  text += root + '\r\n';
  for (const statement of statements) text += statement + '\r\n';
  text += resourceLines('page-trailer.txt').map((line) => line + '\r\n').join('');
  return text + '\r\n';
}

function toBig5(text) {
  const result = spawnSync('iconv', ['-f', 'UTF-8', '-t', 'BIG5'], { input: Buffer.from(text, 'utf8'), maxBuffer: 1 << 30 });
  if (result.status !== 0) throw new Error('iconv failed: ' + result.stderr.toString());
  return result.stdout;
}

// A 16 x 22 glyph as the program draws it: rows of 'g' (grey), 'k' (black), '.' (white).
function glyphPixels(name) {
  const grid = Array.from({ length: 22 }, () => Array(16).fill('.'));
  const vertical = (a, b) => { for (let y = a; y <= b; y++) if (y % 2 === 1) grid[y][7] = 'g'; };
  const branch = (a, b) => { for (let x = a; x <= b; x++) if (x % 2 === 1) grid[9][x] = 'g'; };
  const box = () => {
    for (let x = 3; x <= 11; x++) grid[5][x] = grid[13][x] = 'g';
    for (let y = 5; y <= 13; y++) grid[y][3] = grid[y][11] = 'g';
  };
  const minus = () => { for (let x = 5; x <= 9; x++) grid[9][x] = 'k'; };
  const plus = () => { minus(); for (const y of [7, 8, 10, 11]) grid[y][7] = 'k'; };
  const kind = name.replace(/^ftv2|\.bmp$/g, '');
  const folder = { mlastnode: [false, minus], mnode: [true, minus], plastnode: [false, plus], pnode: [true, plus] };
  if (folder[kind]) {
    const [continues, sign] = folder[kind];
    vertical(1, 3);
    if (continues) vertical(15, 21);
    box();
    branch(13, 15);
    sign();
  } else if (kind === 'lastnode') {
    vertical(1, 9);
    branch(9, 15);
  } else if (kind === 'node') {
    vertical(1, 21);
    branch(9, 15);
  } else if (kind === 'vertline') {
    vertical(1, 21);
  }
  return grid;
}

// A 24-bit bottom-up BMP of the grid.
function bmp(grid) {
  const height = grid.length;
  const width = grid[0].length;
  const rowSize = Math.ceil((width * 3) / 4) * 4;
  const buffer = Buffer.alloc(54 + rowSize * height);
  buffer.write('BM', 0, 'ascii');
  buffer.writeUInt32LE(buffer.length, 2);
  buffer.writeUInt32LE(54, 10);
  buffer.writeUInt32LE(40, 14);
  buffer.writeInt32LE(width, 18);
  buffer.writeInt32LE(height, 22);
  buffer.writeUInt16LE(1, 26);
  buffer.writeUInt16LE(24, 28);
  buffer.writeUInt32LE(rowSize * height, 34);
  const colour = { '.': 255, g: 128, k: 0 };
  for (let y = 0; y < height; y++) {
    const offset = 54 + (height - 1 - y) * rowSize;
    for (let x = 0; x < width; x++) buffer.fill(colour[grid[y][x]], offset + x * 3, offset + x * 3 + 3);
  }
  return buffer;
}

const glyphNames = [
  'ftv2mlastnode.bmp', 'ftv2blank.bmp', 'ftv2lastnode.bmp', 'ftv2mnode.bmp',
  'ftv2node.bmp', 'ftv2plastnode.bmp', 'ftv2pnode.bmp', 'ftv2vertline.bmp',
];

function writeGlyphs(folder) {
  for (const name of glyphNames) fs.writeFileSync(path.join(folder, name), bmp(glyphPixels(name)));
}

// Writes name (e.g. "tree.html") with the glyphs into folder; returns its path.
function writePage(folder, name, statements, options) {
  fs.mkdirSync(folder, { recursive: true });
  writeGlyphs(folder);
  const file = path.join(folder, name);
  fs.writeFileSync(file, toBig5(pageText(statements, options)));
  return file;
}

// The sample tree's page in folder, with a file behind every document link.
function writeSamplePage(folder) {
  const { sampleStatements, sampleFiles } = require('./fixtures.js');
  writePage(folder, 'tree.html', sampleStatements);
  for (const file of sampleFiles) {
    fs.mkdirSync(path.dirname(path.join(folder, file)), { recursive: true });
    fs.writeFileSync(path.join(folder, file), `contents of ${file}\n`);
  }
}

function temporaryFolder(prefix = 'corvasel-browser-') {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Serves folder on 127.0.0.1 at a free port. Resolves to
// { origin, requests, hold, close }; requests lists the paths asked for;
// hold(test) keeps back the answers to the paths that test(path) accepts
// until the gate it returns is released ({ release, waiting }).
function serve(folder) {
  const types = { '.html': 'text/html', '.bmp': 'image/bmp', '.txt': 'text/plain', '.png': 'image/png', '.js': 'text/javascript' };
  const requests = [];
  const gates = [];
  const hold = (test) => {
    const gate = { test, waiting: [] };
    gates.push(gate);
    return {
      waiting: () => gate.waiting.length,
      release: () => {
        gates.splice(gates.indexOf(gate), 1);
        for (const answer of gate.waiting.splice(0)) answer();
      },
    };
  };
  const server = http.createServer((request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    requests.push(wanted);
    const gate = gates.find((g) => g.test(wanted));
    if (gate) {
      gate.waiting.push(() => answer(wanted, response));
      return;
    }
    answer(wanted, response);
  });
  const answer = (wanted, response) => {
    const file = path.join(folder, path.normalize(wanted));
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  };
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        origin: `http://127.0.0.1:${port}`,
        requests,
        hold,
        close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
      });
    });
  });
}

function findChromium() {
  if (process.env.CHROMIUM_PATH) return process.env.CHROMIUM_PATH;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      const found = execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
      if (found) return found;
    } catch {
      // not this one
    }
  }
  throw new Error('No chromium on PATH: install Debian\'s chromium package (tools/setup does).');
}

function launchChromium() {
  const { chromium } = require('playwright-core');
  return chromium.launch({
    executablePath: findChromium(),
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// The two ways the tests load a page: from disk and from a loopback server.
// Each gives the address of a file below the scratch folder `root`. The
// names stand alone so that test titles can use them before any server runs.
const transportNames = ['file://', 'http'];

function transports(root, server) {
  return [
    { name: transportNames[0], address: (file) => pathToFileURL(path.join(root, file)).href },
    { name: transportNames[1], address: (file) => `${server.origin}/${file.split(path.sep).join('/')}` },
  ];
}

// A fresh browser context (own cookies and storage) and page. Dialogs are
// recorded and dismissed, script errors recorded, new windows recorded.
// `device` adds Chromium's emulation of a device ({ isMobile, hasTouch,
// deviceScaleFactor }).
async function openSession(browser, address, { javaScriptEnabled = true, initScript, viewport, device = {} } = {}) {
  const context = await browser.newContext({ javaScriptEnabled, viewport: viewport || { width: 1000, height: 700 }, ...device });
  const page = await context.newPage();
  const session = { context, page, dialogs: [], errors: [] };
  page.on('dialog', (dialog) => { session.dialogs.push(dialog.message()); dialog.dismiss().catch(() => {}); });
  page.on('pageerror', (error) => session.errors.push(String(error)));
  if (initScript) await page.addInitScript(initScript);
  if (address) await page.goto(address, { waitUntil: 'load' });
  return session;
}

// The browsers a rig can drive: how to start one and open a session in it.
// Firefox sessions take only a viewport among openSession's options.
function browserKind(name) {
  if (name === 'chromium') return { launch: launchChromium, openSession };
  if (name === 'firefox') {
    const { launchFirefox, openGeckoSession } = require('./gecko.js');
    return { launch: launchFirefox, openSession: openGeckoSession };
  }
  throw new Error(`No browser "${name}": chromium or firefox.`);
}

// Registers before/after hooks on the current describe: a scratch folder
// that `prepare(root)` fills, a loopback server of it and a browser
// (`browser`, else the one CORVASEL_BROWSER names, else Chromium), all
// removed afterwards. Its
// root, server and browser are set only when the before hook runs, so tests
// read them from the returned object. `address` and `open` take a transport
// index (0 file://, 1 http) and a file below root.
function useBrowserRig(prepare, { browser = process.env.CORVASEL_BROWSER || 'chromium' } = {}) {
  // Required here: the benchmark loads this module outside the test runner.
  const { before, after } = require('node:test');
  const kind = browserKind(browser);
  const rig = {
    root: undefined,
    server: undefined,
    browser: undefined,
    address: (transport, file) => transports(rig.root, rig.server)[transport].address(file),
    open: (transport, file, options) => kind.openSession(rig.browser, rig.address(transport, file), options),
  };
  before(async () => {
    rig.root = temporaryFolder();
    if (prepare) await prepare(rig.root);
    rig.server = await serve(rig.root);
    rig.browser = await kind.launch();
  });
  after(async () => {
    await rig.browser?.close();
    await rig.server?.close();
    if (rig.root) fs.rmSync(rig.root, { recursive: true, force: true });
  });
  return rig;
}

// Decodes an 8-bit RGB or RGBA PNG (as Chromium's screenshots are) into
// { width, height, at(x, y) -> [r, g, b] }.
function readPng(buffer) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let colourType = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unsupported PNG');
      colourType = body[9];
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[colourType];
  if (!channels) throw new Error('unsupported PNG colour type ' + colourType);
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? pixels[y * stride + i - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = left;
      else if (filter === 2) predictor = up;
      else if (filter === 3) predictor = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + i] = (line[i] + predictor) & 0xff;
    }
  }
  return {
    width,
    height,
    at: (x, y) => {
      const i = y * stride + x * channels;
      return [pixels[i], pixels[i + 1], pixels[i + 2]];
    },
  };
}

// The 16 x 22 block of the picture at (x, y) as rows of 'g', 'k', '.', or
// '?' for any other colour.
function glyphAt(picture, x, y) {
  const rows = [];
  for (let dy = 0; dy < 22; dy++) {
    let row = '';
    for (let dx = 0; dx < 16; dx++) {
      const [r, g, b] = picture.at(x + dx, y + dy);
      const key = `${r},${g},${b}`;
      row += key === '255,255,255' ? '.' : key === '128,128,128' ? 'g' : key === '0,0,0' ? 'k' : '?';
    }
    rows.push(row);
  }
  return rows.join('\n');
}

function glyph(name) {
  return glyphPixels(name).map((row) => row.join('')).join('\n');
}

module.exports = {
  pageScriptLines, scriptFeatures, scriptFolder, featuresOfSettings,
  transportNames, transports, openSession, useBrowserRig, readPng, glyphAt, glyph,
  pageText, toBig5, writePage, writeSamplePage, writeGlyphs, glyphPixels, temporaryFolder, serve,
  findChromium, launchChromium, resourceLines, rootStatement,
};
