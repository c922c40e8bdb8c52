// The search of a split page through its index, in Chromium over loopback
// HTTP: per query, from the keystroke to the first result and to the whole
// count, with the bytes transferred until each (Resource Timing), and the
// next keystroke's first result; then the JavaScript heap after 20 queries.
// Medians of RUNS fresh browser contexts; never part of the tests.
//   node bench/browser/search-bench.js PAGE [RUNS [LIMIT_SECONDS]]
'use strict';

const path = require('node:path');
const browserTests = path.join(__dirname, '..', '..', 'tests', 'browser');
const { chromium } = require(path.join(browserTests, 'node_modules', 'playwright-core'));
const { serve } = require(path.join(browserTests, 'page.js'));

const [pageFile, runsText, limitText] = process.argv.slice(2);
const runs = Number(runsText || 3);
// How long a query may take to count everything before it is given up:
// the status then says how far it got.
const limit = Number(limitText || 60) * 1000;

// Each query and the one typed next (one character more). The first ones'
// literal pieces are three characters or longer; the last have none so long.
const queries = [
  ['report', 'report-'], ['invoice-001', 'invoice-0012'], ['\u5831\u544a-00', '\u5831\u544a-001'], ['\u6703\u8b70\u7d00\u9304', '\u6703\u8b70\u7d00\u9304-'],
  ['summary*.pdf', 'summary*.pdfx'], ['draft-0025.c', 'draft-0025.c'], ['photo-0073', 'photo-0073}'], ['\u5831\u544a', '\u5831\u544a-'], ['a', 'ab'],
];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 2)];
}

// In the page: types query, and resolves with the milliseconds and bytes
// until the first result shows and until the count is whole (or limit
// milliseconds have passed; firstOnly: until the first result).
function typeAndWatch([query, limit, firstOnly]) {
  const loading = '\u8f09\u5165\u4e2d';
  const bytes = () => performance.getEntriesByType('resource').reduce((sum, entry) => sum + entry.transferSize, 0);
  const field = document.querySelector('[role=search] input');
  performance.setResourceTimingBufferSize(1000000);
  performance.clearResourceTimings();
  return new Promise((resolve) => {
    const start = performance.now();
    const result = { first: null, firstBytes: null };
    field.focus();
    field.value = query;
    field.dispatchEvent(new Event('input'));
    const check = () => {
      const now = performance.now();
      if (result.first === null && document.querySelector('[role=option]')) {
        result.first = now - start;
        result.firstBytes = bytes();
      }
      const status = document.querySelector('[role=status]').textContent;
      const whole = !status.includes(loading) && (result.first !== null || !/^\d/.test(status));
      if (whole || now - start > limit || (firstOnly && result.first !== null)) {
        resolve({ ...result, whole: now - start, wholeBytes: bytes(), status });
        return;
      }
      requestAnimationFrame(check);
    };
    check();
  });
}

async function openPage(browser, address) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  const page = await context.newPage();
  await page.goto(address, { waitUntil: 'load', timeout: 600000 });
  await page.waitForFunction(() => document.querySelectorAll('[role=treeitem]').length >= 2, null, { timeout: 600000 });
  return { context, page };
}

const kB = (bytes) => `${(bytes / 1024).toFixed(0)} kB`;

(async () => {
  const folder = path.dirname(path.resolve(pageFile));
  const server = await serve(folder);
  const address = `${server.origin}/${path.basename(pageFile)}`;
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM_PATH || '/usr/bin/chromium', args: ['--headless', '--no-sandbox', '--disable-gpu'] });
  for (const [query, next] of queries) {
    const figures = { first: [], firstBytes: [], whole: [], wholeBytes: [], next: [] };
    let status = '';
    for (let run = 0; run < runs; run++) {
      const { context, page } = await openPage(browser, address);
      const got = await page.evaluate(typeAndWatch, [query, limit]);
      for (const key of ['first', 'firstBytes', 'whole', 'wholeBytes']) if (got[key] !== null) figures[key].push(got[key]);
      status = got.status;
      const then = await page.evaluate(typeAndWatch, [next, limit, true]);
      if (then.first !== null) figures.next.push(then.first);
      await context.close();
    }
    const first = figures.first.length ? `first results ${median(figures.first).toFixed(0)} ms, ${kB(median(figures.firstBytes))}` : 'no result';
    const following = figures.next.length ? `, next keystroke ${median(figures.next).toFixed(0)} ms` : '';
    const whole = median(figures.whole) > limit ? `given up after ${limit / 1000} s` : `whole count ${median(figures.whole).toFixed(0)} ms`;
    console.log(`${JSON.stringify(query)}: ${first}; ${whole}, ${kB(median(figures.wholeBytes))} (${status})${following}`);
  }
  // The heap once 20 queries have finished, after a garbage collection.
  const { context, page } = await openPage(browser, address);
  for (let i = 0; i < 20; i++) await page.evaluate(typeAndWatch, [queries[i % (queries.length - 2)][i % 2], Math.min(limit, 10000)]);
  const session = await context.newCDPSession(page);
  await session.send('HeapProfiler.collectGarbage');
  const heap = await session.send('Runtime.getHeapUsage');
  console.log(`JavaScript heap after 20 queries: ${(heap.usedSize / 1048576).toFixed(1)} MB`);
  await context.close();
  await browser.close();
  await server.close();
})();
