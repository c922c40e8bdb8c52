// Opens a split page in Chromium from file://, opens every folder, its
// parts loaded as they are needed, and compares the rows with those of the
// one page of the same tree. Prints what differs and exits 1; exits 0 when
// the two show the same rows and the split page met no error.
// Usage: node open-split-page.js SPLIT_PAGE ONE_PAGE
'use strict';

const { pathToFileURL } = require('node:url');
const { launchChromium, openSession } = require('./page.js');
const { waitUntil } = require('./tree-view.js');

// Tall enough that the whole opened tree is drawn at once.
const viewport = { width: 1000, height: 30000 };

const noPartLoading = () => !document.querySelector('script[src*=".parts-"]');

async function openEverything(page) {
  for (let round = 0; round < 2000; round++) {
    await waitUntil(page, noPartLoading);
    const closed = await page.evaluate(() => [...document.querySelectorAll('[role=treeitem][aria-expanded=false]')].map((item) => item.id));
    if (!closed.length) return;
    await page.evaluate((row) => document.querySelector(`#${row} .cvKnot`).click(), closed[0]);
    await waitUntil(page, (row) => document.getElementById(row)?.getAttribute('aria-expanded') !== 'false'
      || !!document.querySelector(`#${row} [role=alert]`), closed[0]);
    const failed = await page.evaluate((row) => document.querySelector(`#${row} [role=alert]`)?.textContent, closed[0]);
    if (failed) throw new Error(`folder ${closed[0]} could not be opened: ${failed}`);
  }
  throw new Error('folders kept closing');
}

async function rowsOf(browser, file) {
  const session = await openSession(browser, pathToFileURL(file).href, { viewport });
  await openEverything(session.page);
  const rows = await session.page.evaluate(() => [...document.querySelectorAll('[role=treeitem]')].map((item) => item.textContent));
  await session.context.close();
  return { rows, errors: session.errors.concat(session.dialogs) };
}

async function main() {
  const [split, one] = process.argv.slice(2);
  const browser = await launchChromium();
  try {
    const splitRows = await rowsOf(browser, split);
    const oneRows = await rowsOf(browser, one);
    const problems = [...splitRows.errors];
    if (JSON.stringify(splitRows.rows) !== JSON.stringify(oneRows.rows)) {
      problems.push(`rows differ: ${JSON.stringify(splitRows.rows)} against the one page's ${JSON.stringify(oneRows.rows)}`);
    }
    if (splitRows.rows.length < 2) problems.push('no rows');
    if (problems.length) {
      console.error(problems.join('\n'));
      process.exitCode = 1;
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exitCode = 1;
});
