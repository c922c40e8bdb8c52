// The search of a split page through its index, in Chromium and Firefox,
// from file:// and from nginx (columns.js): per query, from the keystroke to
// the first result, to the first screen of results and to the whole count,
// the bytes loaded until the first screen, and the next keystroke's first
// result; the memory after 20 queries. Medians of RUNS fresh browser
// contexts; never part of the tests.
//   node bench/browser/search-bench.js PAGE [RUNS [LIMIT_SECONDS]]
// Bytes until the first screen: over nginx, the Resource Timing entries'
// transferSize that ended by then, cross-checked with nginx's access log
// ($body_bytes_sent of the requests that ended by then) and the entries'
// encodedBodySize; from file://, where the browsers make no such entries,
// the sizes of the files the page's script elements loaded by then.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { fileURLToPath } = require('node:url');
const { waitInPage } = require('./drivers.js');
const { measureColumns, median, ms, mb, kB, printTable } = require('./columns.js');

const [pageFile, runsText, limitText] = process.argv.slice(2);
const runs = Number(runsText || 3);
// How long a query may take to count everything before it is given up:
// the status then says how far it got.
const limit = Number(limitText || 60) * 1000;
const folder = path.dirname(path.resolve(pageFile));

// Each query and the one typed next (one character more). The first ones'
// literal pieces are three characters or longer; the last have none so long.
const queries = [
  ['report', 'report-'], ['invoice-001', 'invoice-0012'], ['\u5831\u544a-00', '\u5831\u544a-001'], ['\u6703\u8b70\u7d00\u9304', '\u6703\u8b70\u7d00\u9304-'],
  ['summary*.pdf', 'summary*.pdfx'], ['draft-0025.c', 'draft-0025.c'], ['photo-0073', 'photo-0073}'], ['\u5831\u544a', '\u5831\u544a-'], ['a', 'ab'],
];
const longPieces = 7;

// Run before the page's own scripts: every script element the page adds
// with a source, and when it finished loading (its load or error event).
const watchScripts = `(${() => {
  window.benchScripts = [];
  new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (node.tagName === 'SCRIPT' && node.src) {
          const entry = { src: node.src, end: null };
          window.benchScripts.push(entry);
          const ended = () => { entry.end = performance.now(); };
          node.addEventListener('load', ended);
          node.addEventListener('error', ended);
        }
      }
    }
  }).observe(document, { childList: true, subtree: true });
}})()`;

// In the page: types query, and resolves with the milliseconds until the
// first result shows, until the first screen of results (the list's view
// full, or the count whole) and until the count is whole (or giveUp
// milliseconds have passed; firstOnly: until the first result, or the
// count when there is none); what was
// loaded until the first screen; and the wall clock's times of the
// keystroke and of the first screen.
function typeAndWatch([query, giveUp, firstOnly]) {
  const loading = '\u8f09\u5165\u4e2d';
  const field = document.querySelector('[role=search] input');
  const list = document.querySelector('[role=listbox]');
  performance.setResourceTimingBufferSize(1000000);
  performance.clearResourceTimings();
  const screenFull = () => {
    const options = [...list.querySelectorAll('[role=option]')];
    if (!options.length || !list.clientHeight) return false;
    const shown = options.filter((option) => option.offsetTop < list.clientHeight).length;
    return shown >= Math.ceil(list.clientHeight / options[0].offsetHeight);
  };
  // What had come by the first screen: Resource Timing's sums and the
  // script files the page loaded since the keystroke.
  const loadedBy = (start, screen) => {
    const entries = performance.getEntriesByType('resource').filter((entry) => entry.responseEnd <= screen);
    return {
      transfer: entries.reduce((sum, entry) => sum + entry.transferSize, 0),
      bodies: entries.reduce((sum, entry) => sum + entry.encodedBodySize, 0),
      entries: entries.length,
      scripts: window.benchScripts.filter((entry) => entry.end !== null && entry.end >= start && entry.end <= screen)
        .map((entry) => entry.src),
    };
  };
  return new Promise((resolve) => {
    const start = performance.now();
    const result = { first: null, screen: null };
    field.focus();
    field.value = query;
    field.dispatchEvent(new Event('input'));
    const check = () => {
      const now = performance.now();
      const status = document.querySelector('[role=status]').textContent;
      const whole = !status.includes(loading) && (result.first !== null || !/^\d/.test(status));
      if (result.first === null && document.querySelector('[role=option]')) result.first = now - start;
      if (result.screen === null && (screenFull() || (whole && result.first !== null))) {
        result.screen = now - start;
        result.loaded = loadedBy(start, now);
        result.clock = { start: performance.timeOrigin + start, screen: performance.timeOrigin + now };
      }
      if (whole || now - start > giveUp || (firstOnly && result.first !== null)) {
        resolve({ ...result, whole: now - start, status });
        return;
      }
      requestAnimationFrame(check);
    };
    check();
  });
}

// The file below folder that a page's address names.
function fileOf(address) {
  const url = new URL(address);
  if (url.protocol === 'file:') return fileURLToPath(url);
  return path.join(folder, ...decodeURIComponent(url.pathname).split('/'));
}

const sizeOf = (file) => {
  try {
    return fs.statSync(file).size;
  } catch {
    return 0;
  }
};

async function openPage(browser, address) {
  const session = await browser.open(address, { initScript: watchScripts });
  await waitInPage(session.page, () => document.querySelectorAll('[role=treeitem]').length >= 2);
  return session;
}

// One query typed into a fresh page, then the next one: its figures.
async function measureQuery(browser, address, server, [query, nextQuery]) {
  const session = await openPage(browser, address);
  try {
    const got = await session.page.evaluate(typeAndWatch, [query, limit]);
    const then = await session.page.evaluate(typeAndWatch, [nextQuery, limit, true]);
    // The next keystroke shows its first result, or says it has none.
    const next = then.first !== null ? then.first : then.whole <= limit ? then.whole : null;
    const figures = { first: got.first, screen: got.screen, whole: got.whole, status: got.status, next };
    if (got.loaded) {
      figures.transfer = got.loaded.transfer;
      figures.bodies = got.loaded.bodies;
      figures.files = got.loaded.scripts.reduce((sum, src) => sum + sizeOf(fileOf(src)), 0);
      // The requests nginx finished between the keystroke and the first
      // screen (its log counts milliseconds; the page's clock is finer).
      figures.logged = server ? server.requests()
        .filter((request) => request.end >= Math.floor(got.clock.start) && request.end <= Math.ceil(got.clock.screen))
        .reduce((sum, request) => sum + request.body, 0) : null;
    }
    return figures;
  } finally {
    await session.close();
  }
}

async function measureColumn({ browser, transport, address, server }) {
  const page = address(path.basename(pageFile));
  const served = transport === 'nginx' ? server : null;
  // The memory first: Firefox keeps one process for every file:// page.
  const session = await openPage(browser, page);
  for (let i = 0; i < 20; i++) await session.page.evaluate(typeAndWatch, [queries[i % (queries.length - 2)][i % 2], Math.min(limit, 10000)]);
  const memory = await browser.memory(session);
  await session.close();
  const perQuery = [];
  for (const query of queries) {
    const figures = [];
    for (let run = 0; run < runs; run++) figures.push(await measureQuery(browser, page, served, query));
    const key = (name) => median(figures.map((f) => f[name]));
    perQuery.push({
      first: key('first'), screen: key('screen'), whole: key('whole'), next: key('next'),
      transfer: key('transfer'), bodies: key('bodies'), files: key('files'), logged: key('logged'),
      status: figures[figures.length - 1].status,
    });
  }
  return { memory, perQuery, nginx: transport === 'nginx' };
}

// The nodes the page's index holds, from its description: the target for
// the bytes is 1 MB at a million names, 2 MB at ten million.
function indexedNodes() {
  const page = fs.readFileSync(pageFile, 'latin1');
  const parts = /PARTSFOLDER = "([^"]*)"/.exec(page) || /PARTSFOLDER\s*=\s*'([^']*)'/.exec(page);
  const description = parts ? fs.readFileSync(path.join(folder, decodeURI(parts[1]), 'index.js'), 'latin1') : '';
  const nodes = /nodes: (\d+)/.exec(description);
  return nodes ? Number(nodes[1]) : 0;
}

(async () => {
  const { columns, versions } = await measureColumns(folder, measureColumn);
  const rows = [];
  for (const [index, [query]] of queries.entries()) {
    const name = JSON.stringify(query);
    const at = (column) => column.perQuery[index];
    const bytesTarget = index < longPieces ? (indexedNodes() > 5e6 ? '<= 2 MB' : '<= 1 MB') : '';
    rows.push(
      [`${name}: first results`, '<= 500 ms', (c) => ms(at(c).first)],
      [`${name}: first screen of results`, '', (c) => ms(at(c).screen)],
      [`${name}: bytes until the first screen`, bytesTarget,
        (c) => (c.nginx ? `${kB(at(c).transfer)} transferred` : `${kB(at(c).files)} of files`)],
      [`${name}: the same, nginx's log`, bytesTarget,
        (c) => (c.nginx ? `${kB(at(c).logged)} (bodies ${kB(at(c).bodies)}, files ${kB(at(c).files)})` : '-')],
      [`${name}: next keystroke`, '<= 150 ms', (c) => ms(at(c).next)],
      [`${name}: whole count`, '', (c) => (at(c).whole > limit ? `given up after ${limit / 1000} s` : ms(at(c).whole))],
      [`${name}: status at the end`, '', (c) => at(c).status],
    );
  }
  rows.push(
    ['JS heap after 20 searches', '<= 100 MB', (c) => (c.memory.heap === null ? 'n/a' : mb(c.memory.heap))],
    ['page process, private memory (stand-in)', '', (c) => mb(c.memory.process)],
  );
  printTable(`${versions.join('; ')}; medians of ${runs} runs`, columns, rows);
  console.log('First screen: the results fill the list\'s view, or the count is whole with fewer. Bytes over nginx:' +
    ' Resource Timing\'s transferSize (headers included) of the entries that ended by then; the log\'s' +
    ' $body_bytes_sent of the requests that ended by then, beside the entries\' encodedBodySize and the sizes of' +
    ' the files the page\'s scripts loaded. From file:// the browsers make no Resource Timing entries: the sizes' +
    ' of the files the page\'s script elements loaded by then. JS heap: Chromium\'s, after a full collection;' +
    ' Firefox gives no heap over WebDriver BiDi (n/a). Page process: the private memory (smaps_rollup' +
    ' Private_Clean + Private_Dirty) of the process that holds the page after the same 20 searches, without a' +
    ' collection, an upper bound of the heap; Chromium\'s for comparison. "none": no result, or none within' +
    ` ${limit / 1000} s.`);
})().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
