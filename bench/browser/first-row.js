#!/usr/bin/env node
// One page in headless Chromium, from file://, run by hand (bench/run-one-page
// runs it): prints one line with the milliseconds from navigation start to the
// frame after the first tree row and after the load event, the rows drawn,
// whether the page says its listing is too large, and the JavaScript heap
// after a full collection.
//   node bench/browser/first-row.js PAGE [RUNS]
'use strict';

const { pathToFileURL } = require('node:url');
const path = require('node:path');
const { launchChromium } = require('../../tests/browser/page.js');
const { loadPage, heapMegabytes } = require('./measure.js');

async function main() {
  const file = path.resolve(process.argv[2]);
  const runs = Number(process.argv[3] || 1);
  const browser = await launchChromium();
  try {
    for (let run = 0; run < runs; run++) {
      let loaded;
      try {
        loaded = await loadPage(browser, pathToFileURL(file).href);
      } catch (error) {
        if (error.name !== 'TimeoutError') throw error;
        console.log('no load event within 900 s');
        continue;
      }
      const { context, page, load, firstRow } = loaded;
      const shown = await page.evaluate(() => ({
        rows: document.querySelectorAll('[role=treeitem]').length,
        tooLarge: !!document.querySelector('.cvTooLarge'),
      }));
      const heap = await heapMegabytes(context, page);
      console.log(`first row ${firstRow === undefined ? 'never' : `${firstRow.toFixed(0)} ms`}, load ${load.toFixed(0)} ms, ` +
        `${shown.rows} rows drawn${shown.tooLarge ? ', says the listing is too large' : ''}, heap ${heap.collected.toFixed(1)} MB after collection`);
      await context.close();
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
