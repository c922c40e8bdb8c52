// The two browsers the benchmarks drive, behind the few calls they need:
// Debian's chromium by playwright-core and Debian's firefox-esr by
// puppeteer-core over WebDriver BiDi, as the browser tests drive them. What
// a benchmark measures runs inside the page (page.evaluate with one
// argument, which both drivers take alike), so the figures of both
// browsers come from the same code.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const browserTests = path.join(__dirname, '..', '..', 'tests', 'browser');
const { launchChromium, findChromium } = require(path.join(browserTests, 'page.js'));
const { findFirefox, launchFirefox } = require(path.join(browserTests, 'gecko.js'));

const viewport = { width: 1000, height: 700 };
// A page of a million files may take minutes to load.
const loadTimeout = 900000;

function version(executable) {
  return execFileSync(executable, ['--version'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
}

async function startChromium() {
  const browser = await launchChromium();
  return {
    name: 'Chromium',
    version: version(findChromium()),
    // A fresh context (own cache and storage); initScript runs before any
    // script of the page.
    async open(url, { initScript } = {}) {
      const context = await browser.newContext({ viewport });
      const page = await context.newPage();
      if (initScript) await page.addInitScript(initScript);
      await page.goto(url, { waitUntil: 'load', timeout: loadTimeout });
      return { page, context, close: () => context.close() };
    },
    // The JavaScript heap in use after a full collection, and then the
    // page's renderer process (the figure Firefox can give, for comparison).
    async memory(session) {
      const cdp = await session.context.newCDPSession(session.page);
      await cdp.send('HeapProfiler.collectGarbage');
      const { usedSize } = await cdp.send('Runtime.getHeapUsage');
      await cdp.detach();
      return { heap: usedSize / 1048576, process: pageProcessMb(process.pid, (command) => hasWord(command, '--type=renderer')) };
    },
    close: () => browser.close(),
  };
}

// The kilobytes of a process's memory that no other process shares.
function privateKib(pid) {
  try {
    const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number((new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup) || [0, 0])[1]);
    return field('Private_Clean') + field('Private_Dirty');
  } catch {
    return 0;
  }
}

// The processes below rootPid that hold pages, as isPage(command line,
// name) tells them.
function pageProcesses(rootPid, isPage) {
  const children = new Map();
  const names = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      names.set(Number(entry), stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')));
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
  const walk = (pid) => {
    for (const child of children.get(pid) || []) {
      try {
        if (isPage(fs.readFileSync(`/proc/${child}/cmdline`, 'utf8'), names.get(child))) found.push(child);
      } catch {
        continue;
      }
      walk(child);
    }
  };
  walk(rootPid);
  return found;
}

// The private memory of the largest of those processes, in MB: the page's,
// as a benchmark has one page open at a time.
function pageProcessMb(rootPid, isPage) {
  return Math.max(0, ...pageProcesses(rootPid, isPage).map(privateKib)) / 1024;
}

// A word of a command line, whether its words are apart by NULs or (as
// Firefox's fork server leaves them) by spaces.
const hasWord = (command, word) => command.split(/[\s\0]/).includes(word);

async function startFirefox() {
  // A profile of its own, removed when it closes, as the browser tests use.
  const browser = await launchFirefox({ protocolTimeout: loadTimeout });
  const rootPid = browser.process().pid;
  return {
    name: 'Firefox',
    version: version(findFirefox()),
    async open(url, { initScript } = {}) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(viewport);
      if (initScript) await page.evaluateOnNewDocument(initScript);
      await page.goto(url, { waitUntil: 'load', timeout: loadTimeout });
      return { page, context, close: () => context.close() };
    },
    // No JavaScript heap over BiDi, nor a collection on demand: only the
    // page's process as it is (the tab's content processes, without the
    // one of the browser's own extensions).
    async memory() {
      return {
        heap: null,
        process: pageProcessMb(rootPid, (command, name) => hasWord(command, '-isForBrowser') && name !== 'WebExtensions'),
      };
    },
    close: () => browser.close(),
  };
}

// name: 'chromium' or 'firefox'.
function startBrowser(name) {
  if (name === 'chromium') return startChromium();
  if (name === 'firefox') return startFirefox();
  throw new Error(`no browser "${name}": chromium or firefox`);
}

// Polls fn(arg) in the page until it holds, every few milliseconds.
async function waitInPage(page, fn, arg, { timeout = loadTimeout } = {}) {
  const end = Date.now() + timeout;
  while (!(await page.evaluate(fn, arg))) {
    if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${fn}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

module.exports = { startBrowser, waitInPage };
