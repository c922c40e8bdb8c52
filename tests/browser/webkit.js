// WebKit for the browser tests: WebKitGTK's MiniBrowser driven through
// Debian's webkit2gtk-driver (WebKitWebDriver, classic WebDriver over HTTP)
// in an Xvfb display of its own, both started and ended here. A session
// offers what the tests need: go, run a script, press keys, click an
// element, reload.
'use strict';

const fs = require('node:fs');
const { spawn } = require('node:child_process');
const { freePort } = require('./ports.js');

const miniBrowser = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/libexec/webkit2gtk-4.1/MiniBrowser']
  .find((file) => fs.existsSync(file));

const keys = { Enter: '\uE007', Tab: '\uE004', ArrowDown: '\uE015', ArrowUp: '\uE013', Home: '\uE011', End: '\uE010', ' ': ' ' };

async function launchWebKit() {
  if (!miniBrowser) throw new Error('No MiniBrowser: install Debian\'s webkit2gtk-driver (tools/setup does).');
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
    xvfb.stdio[3].once('data', (data) => resolve(String(data).trim()));
  });
  // As root (CI) WebKit's sandbox cannot start.
  const env = { ...process.env, DISPLAY: `:${display}`, ...(process.getuid() === 0 ? { WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1' } : {}) };
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: 'ignore' });
  const call = async (method, where, body) => {
    const response = await fetch(`http://127.0.0.1:${port}${where}`, {
      method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (answer.value && answer.value.error) throw new Error(`${where}: ${answer.value.error}: ${answer.value.message}`);
    return answer.value;
  };
  // The driver listens once it has started.
  for (let tries = 0; ; tries++) {
    try {
      await call('GET', '/status');
      break;
    } catch (error) {
      if (tries > 200) throw error;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  return {
    call,
    close: async () => {
      driver.kill();
      xvfb.kill();
    },
  };
}

// A new MiniBrowser window at address.
async function openWebKitSession(browser, address) {
  const { sessionId } = await browser.call('POST', '/session', {
    capabilities: { alwaysMatch: { browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } },
  });
  const at = (where) => `/session/${sessionId}${where}`;
  const session = {
    go: (url) => browser.call('POST', at('/url'), { url }),
    reload: () => browser.call('POST', at('/refresh'), {}),
    // fn's source runs in the page with args; its result comes back.
    evaluate: (fn, ...args) => browser.call('POST', at('/execute/sync'), { script: `return (${fn}).apply(null, arguments)`, args }),
    press: (key) => browser.call('POST', at('/actions'), {
      actions: [{ type: 'key', id: 'keys', actions: [{ type: 'keyDown', value: keys[key] }, { type: 'keyUp', value: keys[key] }] }],
    }),
    click: async (selector) => {
      const element = await browser.call('POST', at('/element'), { using: 'css selector', value: selector });
      await browser.call('POST', at(`/element/${Object.values(element)[0]}/click`), {});
    },
    close: () => browser.call('DELETE', at('')),
  };
  await session.go(address);
  return session;
}

module.exports = { launchWebKit, openWebKitSession, miniBrowser };
