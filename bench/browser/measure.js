// What the browser benchmarks measure of a page in Chromium: the time to
// its first row and to its load, and its JavaScript heap.
'use strict';

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

// Loads url in a fresh context. Resolves to the context, the page and:
// load, milliseconds from navigation start until the frame after the load
// event; firstRow, until the frame after the first tree row was in the page.
async function loadPage(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(`(${() => {
    new MutationObserver((records, observer) => {
      if (document.querySelector('[role=treeitem]')) {
        observer.disconnect();
        requestAnimationFrame(() => setTimeout(() => { window.benchFirstRow = performance.now(); }, 0));
      }
    }).observe(document, { childList: true, subtree: true });
  }})()`);
  await page.goto(url, { waitUntil: 'load', timeout: 900000 });
  const load = await page.evaluate(`(${nextFrame})().then(() => performance.now())`);
  const firstRow = await page.evaluate(() => window.benchFirstRow);
  return { context, page, load, firstRow };
}

// The JavaScript heap in use as the page left it and after a full
// collection, in MB.
async function heapMegabytes(context, page) {
  const session = await context.newCDPSession(page);
  const asLeft = (await session.send('Runtime.getHeapUsage')).usedSize;
  await session.send('HeapProfiler.collectGarbage');
  const { usedSize } = await session.send('Runtime.getHeapUsage');
  await session.detach();
  return { asLeft: asLeft / 1e6, collected: usedSize / 1e6 };
}

module.exports = { nextFrame, loadPage, heapMegabytes };
