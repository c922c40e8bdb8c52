// The search of a split page through its index as a reader types, in
// Chromium and Firefox, from file:// and from nginx (columns.js): each query
// of a table typed key by key, each key once the one before has its screen
// (each keystroke's time to its first screen of results and the bytes it
// loaded), then typed with about 150 ms between keys (the whole query's
// bytes, the last key's screen), then entered at once (its screen and
// bytes); the memory after 20 typed queries. Medians of RUNS fresh browser
// contexts; never part of the tests.
//   node bench/browser/search-bench.js PAGE [RUNS [LIMIT_SECONDS]]
// Bytes: over nginx, Resource Timing's transferSize of the entries that
// ended in the keystroke's time (headers included), the whole query's
// cross-checked with nginx's access log ($body_bytes_sent); from file://,
// where the browsers make no such entries, the sizes of the files the
// page's script elements loaded in that time.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { fileURLToPath } = require('node:url');
const { waitInPage } = require('./drivers.js');
const { measureColumns, median, ms, mb, kB, printTable } = require('./columns.js');

const [pageFile, runsText, limitText] = process.argv.slice(2);
const runs = Number(runsText || 3);
// How long a keystroke may take to show its screen before it is given up.
const limit = Number(limitText || 60) * 1000;
const folder = path.dirname(path.resolve(pageFile));
const GAP = 150;

// Chinese words of two to four characters, ASCII of one to twelve and
// more, wildcards, and queries that match nothing, on the tree that
// bench/make-tree makes (words, a number of four digits, an extension).
const queries = [
  '\u5831\u544a', '\u6703\u8b70\u7d00\u9304', '\u5831\u544a-00', '\u8aaa\u660e\u66f8',
  'a', 'report', 'invoice-0012', 'photo-0073', 'draft-0025.c', 'item_0999', 'document-012-03',
  'summary*.pdf', 'ph?to-007', '*',
  'zzzq', 'xyzq',
];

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

// In the page: enters the texts one after another, each gap milliseconds
// after the one before (0: once the one before has its screen), then waits
// until the last has its screen and every file asked for has come. Resolves
// with, per text, the milliseconds until its screen (null where the next
// came first), whether it had any result then, and what it loaded until the
// next (Resource Timing's bytes, the script files); the status at the end.
function typeTexts([texts, gap, giveUp]) {
  const loading = '\u8f09\u5165\u4e2d';
  const field = document.querySelector('[role=search] input');
  const status = document.querySelector('[role=search] [role=status]');
  performance.setResourceTimingBufferSize(1000000);
  performance.clearResourceTimings();
  field.focus();
  const settled = () => status.textContent !== '' && !status.textContent.includes(loading);
  const keys = [];
  const loadedBetween = (from, to) => ({
    transfer: performance.getEntriesByType('resource').filter((entry) => entry.responseEnd >= from && entry.responseEnd < to)
      .reduce((sum, entry) => sum + entry.transferSize, 0),
    scripts: window.benchScripts.filter((entry) => entry.end !== null && entry.end >= from && entry.end < to).map((entry) => entry.src),
  });
  const clock = { start: performance.timeOrigin + performance.now(), end: 0 };
  return new Promise((resolve) => {
    let at = 0;
    const press = () => {
      const key = { start: performance.now(), screen: null, found: false };
      keys.push(key);
      field.value = texts[at++];
      field.dispatchEvent(new Event('input', { bubbles: true }));
      watch(key);
    };
    const watch = (key) => {
      const now = performance.now();
      if (key.screen === null && settled()) {
        key.screen = now - key.start;
        key.found = !!document.querySelector('[role=option]');
      }
      const last = at === texts.length;
      if (!last && (gap ? now - key.start >= gap : key.screen !== null)) {
        press();
        return;
      }
      const waiting = window.benchScripts.some((entry) => entry.end === null);
      if (last && ((key.screen !== null && !waiting) || now - key.start > giveUp)) {
        const end = performance.now();
        clock.end = performance.timeOrigin + end;
        resolve({
          keys: keys.map((k, i) => ({ screen: k.screen, found: k.found, loaded: loadedBetween(k.start, i + 1 < keys.length ? keys[i + 1].start : end + 1) })),
          status: status.textContent,
          clock,
        });
        return;
      }
      requestAnimationFrame(() => watch(key));
    };
    press();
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

const prefixes = (query) => Array.from(query).map((_, i, all) => all.slice(0, i + 1).join(''));

// A typing's bytes: over nginx Resource Timing's, else the files' sizes.
function bytesOf(key, nginx) {
  return nginx ? key.loaded.transfer : key.loaded.scripts.reduce((sum, src) => sum + sizeOf(fileOf(src)), 0);
}

// One query in fresh pages: typed waiting for each screen, typed 150 ms
// apart, entered at once.
async function measureQuery(browser, address, server, query) {
  const figures = {};
  const nginx = !!server;
  for (const [mode, texts, gap] of [['keys', prefixes(query), 0], ['typed', prefixes(query), GAP], ['once', [query], 0]]) {
    const session = await openPage(browser, address);
    try {
      const got = await session.page.evaluate(typeTexts, [texts, gap, limit]);
      const keys = got.keys.map((key) => ({ screen: key.screen, bytes: bytesOf(key, nginx) }));
      figures[mode] = { keys, bytes: keys.reduce((sum, key) => sum + key.bytes, 0), status: got.status };
      if (server) {
        figures[mode].logged = server.requests().filter((request) => request.end >= Math.floor(got.clock.start) && request.end <= Math.ceil(got.clock.end))
          .reduce((sum, request) => sum + request.body, 0);
      }
    } finally {
      await session.close();
    }
  }
  return figures;
}

async function measureColumn({ browser, transport, address, server }) {
  const page = address(path.basename(pageFile));
  const served = transport === 'nginx' ? server : null;
  // The memory first: Firefox keeps one process for every file:// page.
  const session = await openPage(browser, page);
  for (let i = 0; i < 20; i++) await session.page.evaluate(typeTexts, [prefixes(queries[i % queries.length]), GAP, Math.min(limit, 10000)]);
  const memory = await browser.memory(session);
  await session.close();
  const perQuery = [];
  for (const query of queries) {
    const all = [];
    for (let run = 0; run < runs; run++) all.push(await measureQuery(browser, page, served, query));
    const keyMedian = (mode, i, name) => median(all.map((f) => f[mode].keys[i][name]));
    const keysOf = (mode) => all[0][mode].keys.map((_, i) => ({ screen: keyMedian(mode, i, 'screen'), bytes: keyMedian(mode, i, 'bytes') }));
    perQuery.push({
      keys: keysOf('keys'),
      typed: { keys: keysOf('typed'), bytes: median(all.map((f) => f.typed.bytes)), logged: median(all.map((f) => f.typed.logged)) },
      once: { ...keysOf('once')[0], logged: median(all.map((f) => f.once.logged)) },
      status: all[all.length - 1].typed.status,
    });
  }
  return { memory, perQuery, nginx: transport === 'nginx' };
}

// The nodes the page's index holds, from its description: the targets are
// for a million names and for ten million.
function indexedNodes() {
  const page = fs.readFileSync(pageFile, 'latin1');
  const parts = /PARTSFOLDER = "([^"]*)"/.exec(page);
  const description = parts ? fs.readFileSync(path.join(folder, decodeURI(parts[1]), 'index.js'), 'latin1') : '';
  const nodes = /nodes: (\d+)/.exec(description);
  return nodes ? Number(nodes[1]) : 0;
}

const worst = (values) => values.reduce((most, value) => (value === null || most === null ? null : Math.max(most, value)), 0);
const list = (values, format) => values.map((value) => (value === null ? '-' : format(value))).join(' ');
const plainMs = (value) => value.toFixed(0);
const plainKb = (bytes) => (bytes / 1024).toFixed(0);

(async () => {
  const { columns, versions } = await measureColumns(folder, measureColumn);
  const large = indexedNodes() > 5e6;
  const keyBytes = large ? '<= 2 MB' : '<= 1 MB';
  const queryBytes = large ? '<= 5 MB' : '<= 2.5 MB';
  const rows = [];
  for (const [index, query] of queries.entries()) {
    const name = JSON.stringify(query);
    const at = (column) => column.perQuery[index];
    rows.push(
      [`${name}: each key's screen, worst (ms per key)`, '<= 300 ms',
        (c) => `${ms(worst(at(c).keys.map((k) => k.screen)))} (${list(at(c).keys.map((k) => k.screen), plainMs)})`],
      [`${name}: each key's bytes, worst (kB per key)`, keyBytes,
        (c) => `${kB(worst(at(c).keys.map((k) => k.bytes)))} (${list(at(c).keys.map((k) => k.bytes), plainKb)})`],
      [`${name}: typed ${GAP} ms apart, whole query`, queryBytes,
        (c) => `${kB(at(c).typed.bytes)}${c.nginx ? `, log ${kB(at(c).typed.logged)}` : ''}; last key's screen ${ms(at(c).typed.keys[at(c).typed.keys.length - 1].screen)}`],
      [`${name}: typed ${GAP} ms apart, kB per key`, '', (c) => list(at(c).typed.keys.map((k) => k.bytes), plainKb)],
      [`${name}: entered at once`, '', (c) => `${ms(at(c).once.screen)}, ${kB(at(c).once.bytes)}${c.nginx ? `, log ${kB(at(c).once.logged)}` : ''}`],
      [`${name}: status at the end`, '', (c) => at(c).status],
    );
  }
  rows.push(
    ['JS heap after 20 typed queries', '<= 100 MB', (c) => (c.memory.heap === null ? 'n/a' : mb(c.memory.heap))],
    ['page process, private memory (stand-in)', '', (c) => mb(c.memory.process)],
  );
  printTable(`${versions.join('; ')}; medians of ${runs} runs`, columns, rows);
  console.log('A key\'s screen: from the keystroke until the status no longer says it loads (its first screen of results,' +
    ' or that there is none); typed waiting for each screen. A key\'s bytes: what came from its keystroke until the' +
    ` next. Typed ${GAP} ms apart: the whole query's bytes until the last key's screen and every file asked for had` +
    ' come ("-": a key typed past before its screen). Bytes over nginx: Resource Timing\'s transferSize (headers' +
    ' included), the log\'s $body_bytes_sent beside; from file://, where the browsers make no Resource Timing' +
    ' entries, the sizes of the files the page\'s script elements loaded. JS heap: Chromium\'s, after a full' +
    ' collection; Firefox gives no heap over WebDriver BiDi (n/a). Page process: the private memory (smaps_rollup' +
    ' Private_Clean + Private_Dirty) of the process that holds the page, without a collection, an upper bound of' +
    ' the heap.');
})().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
