#!/usr/bin/env node
// Finds the size of one page at which a browser stops loading it, run by hand:
//
//   node bench/browser/limit.js [--browser=chromium|firefox] [--from=MB] [--to=MB] [--step=MB]
//
// Chromium is Debian's, driven by playwright-core; Firefox is Debian's
// firefox-esr, driven by puppeteer-core over WebDriver BiDi.
// It writes pages in the program's page format (the built page script, the
// settings, the root statement, then folder and document statements of a
// tree of folders of 20 files, ASCII, until the statements hold the size
// asked for) and opens each from file:// in a fresh headless browser. A
// page loads when its tree has rows after the load event; it does not when
// it has none (the statements' script read as empty: the page then shows
// its one line that the listing is too large). Between --from (default 256)
// and --to (default 1024) MB of statements it bisects down to --step
// (default 4) MB, after checking that the first loads and the last does
// not. It prints every probe and the limit. Pages go to a temporary folder
// that it removes.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { execFileSync } = require('node:child_process');
const { pageText, toBig5, writeGlyphs, temporaryFolder, launchChromium, findChromium } = require('../../tests/browser/page.js');

const text = (name, fallback) => {
  const given = process.argv.slice(2).find((a) => a.startsWith(`--${name}=`));
  return given ? given.slice(name.length + 3) : fallback;
};
const option = (name, fallback) => Number(text(name, fallback));
const browserName = text('browser', 'chromium');
if (!['chromium', 'firefox'].includes(browserName)) throw new Error(`--browser=${browserName}: chromium or firefox`);
const MB = 1e6;
const from = option('from', 256) * MB;
const to = option('to', 1024) * MB;
const step = option('step', 4) * MB;

const trailerMark = '<!-- tmp123.gc ';

// Writes a page whose statements take `bytes` bytes; resolves to its path.
function writeLargePage(folder, bytes) {
  const whole = pageText([]);
  const cut = whole.indexOf(trailerMark);
  const file = path.join(folder, 'tree.html');
  const fd = fs.openSync(file, 'w');
  try {
    fs.writeSync(fd, toBig5(whole.slice(0, cut)));
    let written = 0;
    let chunk = [];
    let chunkBytes = 0;
    for (let folderNumber = 1; written < bytes; folderNumber++) {
      const name = `d${String(folderNumber).padStart(7, '0')}`;
      const lines = [`aux1 = insFld(level0, gFld("{${name}}", "javascript:undefined"))`];
      for (let i = 0; i < 20; i++) {
        const file = `file-${String(i).padStart(2, '0')}-${name}.txt`;
        lines.push(`insDoc(aux1, gLnk("B", "${file}", "${name}/${file}"))`);
      }
      for (const line of lines) {
        chunk.push(line);
        chunkBytes += line.length + 2;
      }
      if (chunkBytes > (1 << 24) || written + chunkBytes >= bytes) {
        fs.writeSync(fd, chunk.join('\r\n') + '\r\n');
        written += chunkBytes;
        chunk = [];
        chunkBytes = 0;
      }
    }
    fs.writeSync(fd, toBig5(whole.slice(cut)));
  } finally {
    fs.closeSync(fd);
  }
  return file;
}

// What arrived: the tree's rows, the line that the listing is too large,
// whether the statements ran (the root was made) and whether the trailer
// was parsed at all (its span is in the page).
const shownScript = () => ({
  rows: document.querySelectorAll('[role=treeitem]').length,
  tooLarge: !!document.querySelector('.cvTooLarge'),
  statementsRan: window.level0 !== undefined,
  trailerArrived: !!document.querySelector('span.TreeviewSpanArea'),
});

// Loads the page at url in a fresh browser; what it shows after the load
// event, and the seconds until then.
async function loadInChromium(url) {
  const browser = await launchChromium();
  try {
    const page = await (await browser.newContext()).newPage();
    const start = Date.now();
    await page.goto(url, { waitUntil: 'load', timeout: 900000 });
    return { seconds: (Date.now() - start) / 1000, ...await page.evaluate(shownScript) };
  } finally {
    await browser.close().catch(() => {});
  }
}

async function loadInFirefox(url) {
  const puppeteer = require('../../tests/browser/node_modules/puppeteer-core');
  const browser = await puppeteer.launch({ browser: 'firefox', executablePath: firefoxPath(), headless: true, protocolTimeout: 900000 });
  try {
    const page = await browser.newPage();
    const start = Date.now();
    await page.goto(url, { waitUntil: 'load', timeout: 900000 });
    return { seconds: (Date.now() - start) / 1000, ...await page.evaluate(shownScript) };
  } finally {
    await browser.close().catch(() => {});
  }
}

function firefoxPath() {
  return process.env.FIREFOX_PATH || '/usr/bin/firefox-esr';
}

// Opens a page of `bytes` bytes of statements; whether it loads.
async function probe(folder, bytes) {
  const file = writeLargePage(folder, bytes);
  const pageBytes = fs.statSync(file).size;
  const size = `${(pageBytes / MB).toFixed(1).padStart(7)} MB page`;
  try {
    const shown = await (browserName === 'firefox' ? loadInFirefox : loadInChromium)(pathToFileURL(file).href);
    const loads = shown.rows > 0;
    console.log(`${size}: ${loads ? 'loads' : 'does not load'}` +
      ` (${shown.rows} rows drawn${shown.tooLarge ? ', says the listing is too large' : ''}; statements ${shown.statementsRan ? 'ran' : 'never ran'};` +
      ` trailer ${shown.trailerArrived ? 'arrived' : 'never arrived'}; load event after ${shown.seconds.toFixed(1)} s)`);
    return { loads, pageBytes };
  } catch (error) {
    // A renderer that crashes or never finishes loading does not load either.
    console.log(`${size}: does not load (${String(error.message).split('\n')[0]})`);
    return { loads: false, pageBytes };
  } finally {
    fs.rmSync(file, { force: true });
  }
}

async function main() {
  const folder = temporaryFolder('corvasel-limit-');
  writeGlyphs(folder);
  try {
    const version = execFileSync(browserName === 'firefox' ? firefoxPath() : findChromium(), ['--version'], { encoding: 'utf8' }).trim();
    console.log(`${version}: the one page's limit, bisected from ${from / MB} to ${to / MB} MB of statements, ${step / MB} MB apart`);
    let low = await probe(folder, from);
    if (!low.loads) throw new Error(`a page of ${from / MB} MB does not load: start lower (--from)`);
    let high = await probe(folder, to);
    if (high.loads) {
      console.log(`every size up to ${(high.pageBytes / MB).toFixed(1)} MB loads: look higher (--to)`);
      return;
    }
    let lowBytes = from;
    let highBytes = to;
    while (highBytes - lowBytes > step) {
      const middle = Math.round((lowBytes + highBytes) / 2);
      const result = await probe(folder, middle);
      if (result.loads) {
        lowBytes = middle;
        low = result;
      } else {
        highBytes = middle;
        high = result;
      }
    }
    console.log(`limit: a page of ${(low.pageBytes / MB).toFixed(1)} MB loads, one of ${(high.pageBytes / MB).toFixed(1)} MB does not` +
      ` (ASCII statements: one character a byte)`);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
