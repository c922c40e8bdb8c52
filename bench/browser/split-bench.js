// A split page against the one page of the same tree, in Chromium and
// Firefox, from file:// and from nginx (columns.js): the time from
// navigation to the first row of the tree, the time to open a folder (its
// part loaded and its rows drawn), the first screen of the largest folder,
// and the memory after opening 100 folders. Timings are medians of RUNS
// fresh browser contexts; never part of the tests.
//   node bench/browser/split-bench.js SPLIT_PAGE ONE_PAGE [RUNS [BIG_FOLDER]]
// Both pages are in one folder. ONE_PAGE "-" leaves the one page out (a
// tree whose one page no browser opens). BIG_FOLDER is the path of the largest
// folder from the tree's top folder on (its name first), for example
// "top/backup-0000/big"; without it that figure is left out.
'use strict';

const path = require('node:path');
const { waitInPage } = require('./drivers.js');
const { measureColumns, median, ms, mb, printTable } = require('./columns.js');

const [splitPage, onePage, runsText, bigFolder] = process.argv.slice(2);
const runs = Number(runsText || 3);
const folder = path.dirname(path.resolve(splitPage));
const withOnePage = onePage !== '-';
if (withOnePage && path.dirname(path.resolve(onePage)) !== folder) throw new Error('the split page and the one page are to be in one folder');
// A folder opens in the tree, its first screen drawn or not, in this time.
const openLimit = 60000;

// Run before the page's own scripts: the time of the frame after the tree
// first shows its top folder's row below the title's.
const watchFirstRow = `(${() => {
  new MutationObserver((records, observer) => {
    if (document.querySelectorAll('[role=treeitem]').length >= 2) {
      observer.disconnect();
      requestAnimationFrame(() => setTimeout(() => { window.benchFirstRow = performance.now(); }, 0));
    }
  }).observe(document, { childList: true, subtree: true });
}})()`;

// Loads the page; resolves to its session and the milliseconds from
// navigation until its first row.
async function firstRow(browser, address) {
  const session = await browser.open(address, { initScript: watchFirstRow });
  await waitInPage(session.page, () => window.benchFirstRow !== undefined);
  return { session, ms: await session.page.evaluate(() => window.benchFirstRow) };
}

// In the page: clicks the connector of the folder of row rowId and resolves
// with the milliseconds until the frame after it is open, or null. With
// screen, until the frame after its entries fill the window below it.
function clickAndTime([rowId, screen, limit]) {
  return new Promise((resolve) => {
    const start = performance.now();
    const row = document.getElementById(rowId);
    const level = Number(row.getAttribute('aria-level'));
    row.querySelector('.cvKnot').click();
    const filled = () => [...document.querySelectorAll(`[role=treeitem][aria-level="${level + 1}"]`)]
      .some((item) => item.getBoundingClientRect().bottom >= window.innerHeight);
    const check = () => {
      const now = document.getElementById(rowId);
      if (now && now.getAttribute('aria-expanded') === 'true' && document.querySelectorAll('[role=treeitem]').length > 2 &&
        (!screen || filled())) {
        requestAnimationFrame(() => resolve(performance.now() - start));
      } else if (performance.now() - start > limit) {
        resolve(null);
      } else {
        setTimeout(check, 1);
      }
    };
    check();
  });
}

const openFolder = (page, id) => page.evaluate(clickAndTime, [id, false, openLimit]);

// Opens closed folders, the last drawn one each time, until count have
// been opened; the milliseconds of each.
async function openMany(page, count) {
  const times = [];
  while (times.length < count) {
    const id = await page.evaluate(() => {
      const items = document.querySelectorAll('[role=treeitem][aria-expanded=false]');
      return items.length ? items[items.length - 1].id : null;
    });
    if (!id) break;
    times.push(await openFolder(page, id));
  }
  return times;
}

// In the page: scrolls the window until a row with that caption is drawn,
// then puts it at the top of the view; its id, or null at the tree's end.
function scrollToCaption(caption) {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const find = () => [...document.querySelectorAll('[role=treeitem]')].find((item) => item.querySelector('a').textContent === caption);
  return (async () => {
    window.scrollTo(0, 0);
    await frame();
    for (;;) {
      const item = find();
      if (item) {
        item.scrollIntoView({ block: 'start' });
        await frame();
        await frame();
        return find().id;
      }
      const before = window.scrollY;
      window.scrollBy(0, window.innerHeight);
      await frame();
      if (window.scrollY === before) return null;
    }
  })();
}

// Opens the folders on the way to the big folder, then times its first
// screen from the click on its connector.
async function bigFolderScreen(page, captions) {
  for (const [index, caption] of captions.entries()) {
    const id = await page.evaluate(scrollToCaption, caption);
    if (!id) throw new Error(`no folder ${caption} in the tree`);
    if (index === captions.length - 1) return page.evaluate(clickAndTime, [id, true, openLimit]);
    if (await page.evaluate((rowId) => document.getElementById(rowId).getAttribute('aria-expanded'), id) === 'false') {
      if (await openFolder(page, id) === null) throw new Error(`${caption} did not open`);
    }
  }
  return null;
}

async function measureColumn({ browser, address }) {
  const figures = { split: [], one: [], top: [], sub: [], big: [], opens: [], memory: null };
  const bigCaptions = bigFolder ? bigFolder.split('/').filter(Boolean).map((name) => `{${name}}`) : [];
  for (let run = 0; run < runs; run++) {
    const split = await firstRow(browser, address(path.basename(splitPage)));
    figures.split.push(split.ms);
    figures.top.push(await openFolder(split.session.page, 'cvI1'));
    const second = await split.session.page.evaluate(() => {
      const item = document.querySelector('[role=treeitem][aria-expanded=false]');
      return item && item.id;
    });
    if (second) figures.sub.push(await openFolder(split.session.page, second));
    // Once, before any page of the one page's size has been in the browser.
    if (run === 0) {
      figures.opens = await openMany(split.session.page, 100);
      figures.memory = await browser.memory(split.session);
    }
    await split.session.close();
    if (bigCaptions.length) {
      const big = await firstRow(browser, address(path.basename(splitPage)));
      figures.big.push(await bigFolderScreen(big.session.page, bigCaptions));
      await big.session.close();
    }
    if (withOnePage) {
      const one = await firstRow(browser, address(path.basename(onePage)));
      figures.one.push(one.ms);
      await one.session.close();
    }
  }
  return figures;
}

const slowest = (values) => (values.some((value) => value === null) ? null : Math.max(...values));

(async () => {
  const { columns, versions } = await measureColumns(folder, measureColumn);
  const memory = (column, key) => (column.memory && column.memory[key] !== null ? mb(column.memory[key]) : 'n/a');
  printTable(`${versions.join('; ')}; medians of ${runs} runs`, columns, [
    ['first row, split page', '<= 300 ms', (c) => ms(median(c.split))],
    ...(withOnePage ? [
      ['first row, one page (peer)', '', (c) => ms(median(c.one))],
      ['first row, split / one page', '<= 0.1', (c) => (median(c.one) ? (median(c.split) / median(c.one)).toFixed(3) : 'none')],
    ] : []),
    ['open the top folder', '<= 150 ms', (c) => ms(median(c.top))],
    ['open its first subfolder', '<= 150 ms', (c) => ms(median(c.sub))],
    ['open 100 folders: median', '<= 150 ms', (c) => ms(median(c.opens))],
    ['open 100 folders: slowest', '<= 150 ms', (c) => ms(slowest(c.opens))],
    ...(bigFolder ? [[`first screen of ${path.basename(bigFolder)}`, '<= 300 ms', (c) => ms(c.big.includes(null) ? null : median(c.big))]] : []),
    ['JS heap after opening 100 folders', '<= 100 MB', (c) => memory(c, 'heap')],
    ['page process, private memory (stand-in)', '', (c) => memory(c, 'process')],
  ]);
  const opened = columns.filter((column) => !column.error).map((column) => column.opens.length);
  console.log(`Folders opened for the memory figures: ${[...new Set(opened)].join(', ')}. JS heap: Chromium's, after a full` +
    ' collection; Firefox gives no heap over WebDriver BiDi (n/a). Page process: the private memory (smaps_rollup' +
    ' Private_Clean + Private_Dirty) of the process that holds the page after the same 100 folders, without a' +
    ' collection: the JS heap and the rest the page costs (DOM, layout, images, code), an upper bound of the heap;' +
    ' Chromium\'s for comparison. "none": not within 60 s.');
})().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
