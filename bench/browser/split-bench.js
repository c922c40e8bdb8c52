// A split page against the one page of the same tree, in Chromium: the time
// from navigation to the first row of the tree, and for the split page the
// time to open a folder (its part loaded and its rows drawn). Timings are
// medians of RUNS fresh browser contexts; never part of the tests.
//   node bench/browser/split-bench.js SPLIT_PAGE ONE_PAGE [RUNS]
'use strict';

const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require(path.join(__dirname, '..', '..', 'tests', 'browser', 'node_modules', 'playwright-core'));

const [splitPage, onePage, runsText] = process.argv.slice(2);
const runs = Number(runsText || 3);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 2)];
}

// Milliseconds from navigation until the tree shows its top folder's row.
async function firstRow(browser, file) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  const page = await context.newPage();
  await page.goto(pathToFileURL(file).href, { waitUntil: 'commit', timeout: 600000 });
  await page.waitForFunction(() => document.querySelectorAll('[role=treeitem]').length >= 2, null, { timeout: 600000, polling: 5 });
  const ms = await page.evaluate(() => performance.now());
  return { ms, page, context };
}

// Milliseconds to open the folder of the row with that node id.
async function openFolder(page, id) {
  return page.evaluate((rowId) => new Promise((resolve) => {
    const start = performance.now();
    const row = document.getElementById(rowId);
    row.querySelector('.cvKnot').click();
    const check = () => {
      const now = document.getElementById(rowId);
      if (now && now.getAttribute('aria-expanded') === 'true' && document.querySelectorAll('[role=treeitem]').length > 2) {
        requestAnimationFrame(() => resolve(performance.now() - start));
      } else {
        setTimeout(check, 1);
      }
    };
    check();
  }), id);
}

// Opens closed folders until count have been opened, then gives the
// JavaScript heap after a garbage collection, in MB.
async function heapAfterOpening(page, context, count) {
  let opened = 0;
  while (opened < count) {
    const id = await page.$$eval('[role=treeitem][aria-expanded=false]', (items) => items.length ? items[items.length - 1].id : null);
    if (!id) break;
    await openFolder(page, id);
    opened++;
  }
  const cdp = await context.newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  return { opened, mb: usedSize / 1048576 };
}

(async () => {
  let heap = null;
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--headless', '--no-sandbox', '--disable-gpu'] });
  const splitFirst = [];
  const oneFirst = [];
  const opens = [];
  const secondOpens = [];
  for (let run = 0; run < runs; run++) {
    const split = await firstRow(browser, splitPage);
    splitFirst.push(split.ms);
    opens.push(await openFolder(split.page, 'cvI1'));
    const second = await split.page.$$eval('[role=treeitem][aria-expanded=false]', (items) => items[0] && items[0].id);
    if (second) secondOpens.push(await openFolder(split.page, second));
    if (run === 0) heap = await heapAfterOpening(split.page, split.context, 100);
    await split.context.close();
    const one = await firstRow(browser, onePage);
    oneFirst.push(one.ms);
    await one.context.close();
  }
  const s = median(splitFirst);
  const o = median(oneFirst);
  console.log(`first row: split page ${s.toFixed(0)} ms, one page ${o.toFixed(0)} ms, ratio ${(s / o).toFixed(3)}`);
  console.log(`open the top folder (split page): ${median(opens).toFixed(0)} ms`);
  if (secondOpens.length) console.log(`open its first subfolder (split page): ${median(secondOpens).toFixed(0)} ms`);
  if (heap) console.log(`JavaScript heap after opening ${heap.opened} folders (split page): ${heap.mb.toFixed(1)} MB`);
  await browser.close();
})();
