#!/usr/bin/env node
// Benchmark of the page's tree script in headless Chromium, run by hand:
//
//   npm ci --prefix tests/browser                   # once, for playwright-core
//   node bench/browser/bench.js [runs] [--script=FILE] [--search-only]
//
// runs defaults to 3; --script measures another version of the tree script
// in place of the page script the build assembles (for a before-and-after
// comparison);
// --search-only measures the search field alone.
//
// Two trees, both written in the program's page format (Big5, the
// generation walk's statement order):
//
// 1. 100,000 documents in 1,000 folders, one of them holding 10,000, and
//    the same tree as real empty files, from which Debian's `tree -H` writes
//    its listing. Measured: our page and tree's page, navigation start until
//    the frame after the load event; their ratio.
// 2. 1,000,000 documents: a folder of 10,000, one of 100,000 and 890 folders
//    of 1,000. Measured against the floor of the page format, the same page
//    whose script has functions that do nothing (its initializeDocument puts
//    one row into the page): navigation start until the frame after the
//    first row is in the page; the JavaScript heap after a full collection;
//    then, on our page, opening the folders of 10,000 and of 100,000
//    documents by their connectors, each until the frame after the click.
//
// Both trees also as the same page with the search field (USESEARCH = 1):
// the JavaScript heap after a full collection, with the search's folded
// captions and the results of the last query, against the page without
// the field; and each keystroke of a few queries, typed one character at a
// time into the field, until the frame after its results are drawn.
//
// Every run is a fresh browser context; all runs of one page come before the
// next page's. It prints every run and the medians.
// Everything it writes goes to a temporary folder that it removes at the end.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

// The browser tests' page assembly; it loads playwright-core from tests/browser.
const { writePage, temporaryFolder, launchChromium, pageScriptLines } = require('../../tests/browser/page.js');
const { nextFrame, loadPage, heapMegabytes } = require('./measure.js');

const args = process.argv.slice(2);
const runs = Math.max(1, parseInt(args.find((a) => /^\d+$/.test(a)) || '3', 10));
const scriptOption = args.find((a) => a.startsWith('--script='));
// --search-only: only the search's figures, on both trees.
const searchOnly = args.includes('--search-only');
// Without --script each page carries the built script for its settings.
const scriptLines = scriptOption
  ? fs.readFileSync(scriptOption.slice('--script='.length), 'utf8').split(/\r?\n/).filter((line, i, all) => i < all.length - 1 || line !== '')
  : undefined;
const scriptSearches = (scriptLines || pageScriptLines(['search'])).some((line) => line.includes('USESEARCH'));

// The floor: the interface's names doing nothing, and one row for the
// first-row measurement to see.
const floorLines = [
  'function xbDetectBrowser() { return {}; }',
  'var xbBrowser = xbDetectBrowser();',
  'function gFld() {}',
  'function insFld() {}',
  'function insDoc() {}',
  'function gLnk() {}',
  'function initializeDocument() {',
  '  var tree = document.createElement("div");',
  '  tree.setAttribute("role", "tree");',
  '  tree.innerHTML = "<div role=treeitem>root</div>";',
  '  document.currentScript.parentNode.insertBefore(tree, document.currentScript);',
  '}',
];

const pad = (n, width) => String(n).padStart(width, '0');

// The first folder tree as { name, folders: [...], files: [...] }.
function mediumTree() {
  const totalDocuments = 100000;
  const bigFolderDocuments = 10000;
  const sections = 9;
  // 1 top folder + 1 big folder + 9 sections + 989 leaf folders = 1,000 folders.
  const leafFolders = 989;
  const big = { name: 'Big', folders: [], files: [] };
  for (let i = 1; i <= bigFolderDocuments; i++) big.files.push(`big${pad(i, 5)}.txt`);
  const top = { name: 'Work', folders: [big], files: [] };
  const rest = totalDocuments - bigFolderDocuments;
  let fileNumber = 1;
  let leaf = 0;
  for (let s = 1; s <= sections; s++) {
    const section = { name: `D${pad(s, 2)}`, folders: [], files: [] };
    const inSection = Math.floor(leafFolders / sections) + (s <= leafFolders % sections ? 1 : 0);
    for (let f = 0; f < inSection; f++, leaf++) {
      const folder = { name: `F${pad(leaf + 1, 3)}`, folders: [], files: [] };
      const count = Math.floor(rest / leafFolders) + (leaf < rest % leafFolders ? 1 : 0);
      for (let k = 0; k < count; k++) folder.files.push(`file${pad(fileNumber++, 6)}.txt`);
      section.folders.push(folder);
    }
    top.folders.push(section);
  }
  return top;
}

// The second: 10,000 + 100,000 + 890 x 1,000 = 1,000,000 documents.
function largeTree() {
  const folderOf = (name, count, prefix) => {
    const folder = { name, folders: [], files: [] };
    for (let i = 1; i <= count; i++) folder.files.push(`${prefix}${pad(i, 6)}.txt`);
    return folder;
  };
  const top = { name: 'Work', folders: [folderOf('Big10k', 10000, 'a'), folderOf('Big100k', 100000, 'b')], files: [] };
  for (let s = 0; s < 10; s++) {
    const section = { name: `D${pad(s, 2)}`, folders: [], files: [] };
    for (let f = 0; f < 89; f++) section.folders.push(folderOf(`F${pad(s * 89 + f, 3)}`, 1000, `f${pad(s * 89 + f, 3)}-`));
    top.folders.push(section);
  }
  return top;
}

// The tree statements as the program's generation walk writes them.
function statements(top) {
  const out = [];
  const walk = (folder, level, relative) => {
    out.push(`aux${level} = insFld(${level === 1 ? 'level0' : 'aux' + (level - 1)}, gFld("{${folder.name}}", "javascript:undefined"))`);
    for (const sub of folder.folders) walk(sub, level + 1, relative ? `${relative}/${sub.name}` : sub.name);
    for (const file of folder.files) out.push(`insDoc(aux${level}, gLnk("B", "${file}", "${relative ? relative + '/' : ''}${file}"))`);
  };
  walk(top, 1, '');
  return out;
}

function writeDiskTree(folder, into) {
  const here = path.join(into, folder.name);
  fs.mkdirSync(here);
  for (const sub of folder.folders) writeDiskTree(sub, here);
  for (const file of folder.files) fs.closeSync(fs.openSync(path.join(here, file), 'w'));
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Clicks the connector of the folder row captioned `caption` (16 pixels left
// of the 2-pixel spacer before the caption) and resolves to the milliseconds
// until the frame after the click. `check` is a caption that must then be
// shown (or must not, when closing).
async function toggleFolder(page, caption, check, opening) {
  return page.evaluate(`(() => {
    const captions = [...document.querySelectorAll('[role=tree] a, [role=tree] span')];
    const label = captions.find((e) => e.textContent === ${JSON.stringify(caption)});
    if (!label) throw new Error('no row ${caption}');
    label.scrollIntoView({ block: 'center' });
    const box = label.getBoundingClientRect();
    const x = box.left - 10;
    const y = box.top + 8;
    const target = document.elementFromPoint(x, y);
    const start = performance.now();
    target.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, clientX: x, clientY: y, view: window }));
    return (${nextFrame})().then(() => {
      const time = performance.now() - start;
      const found = [...document.querySelectorAll('[role=tree] a, [role=tree] span')]
        .some((e) => e.textContent === ${JSON.stringify(check)} && e.getClientRects().length > 0);
      if (found !== ${opening}) throw new Error('${caption}: ${check} ' + (found ? 'still' : 'not') + ' shown');
      return time;
    });
  })()`);
}

const ms = (value) => `${value.toFixed(0)} ms`;

// Queries typed into the search field, one character at a time: narrowing
// ones, wildcards, one that matches every document and one that matches none.
const mediumQueries = ['file0123', 'big*9?.txt', '.TXT', 'zzz'];
const largeQueries = ['b01234', 'f1*9?.txt', '.TXT', 'zzz'];

// Waits for the idle time after loading, in which the page folds its
// captions for the search; the first keystroke does what is left.
const settle = (page) => page.waitForTimeout(3000);

// Types each query into the search field, each after clearing it. Resolves
// to the milliseconds of every keystroke, by query, from the input event
// until the frame after it, and what the status line said at the end.
async function typeQueries(page, queries) {
  return page.evaluate(`(async () => {
    const field = document.querySelector('[role=search] [role=combobox]');
    if (!field) return null;
    field.focus();
    const results = [];
    for (const query of ${JSON.stringify(queries)}) {
      field.value = '';
      field.dispatchEvent(new Event('input', { bubbles: true }));
      await (${nextFrame})();
      const times = [];
      for (const character of query) {
        const start = performance.now();
        field.value += character;
        field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: character }));
        await (${nextFrame})();
        times.push(performance.now() - start);
      }
      const status = document.querySelector('[role=search] [role=status]').textContent;
      const shown = document.querySelectorAll('[role=listbox] [role=option]').length;
      results.push({ query, times, status, shown });
    }
    return results;
  })()`);
}

// One run on the page with the search field: heap, keystrokes.
async function searchRun(browser, file, queries) {
  const loaded = await loadPage(browser, 'file://' + file);
  await settle(loaded.page);
  const typed = await typeQueries(loaded.page, queries);
  const heap = await heapMegabytes(loaded.context, loaded.page);
  await loaded.context.close();
  if (!typed) throw new Error('this tree script draws no search field');
  return { heap: heap.collected, typed };
}

// Heap of the page without the field, loaded as the search runs load theirs.
async function plainHeap(browser, file) {
  const loaded = await loadPage(browser, 'file://' + file);
  await settle(loaded.page);
  const heap = await heapMegabytes(loaded.context, loaded.page);
  await loaded.context.close();
  return heap.collected;
}

async function searchBenchmark(browser, label, plain, search, queries) {
  if (!scriptSearches) {
    console.log('  search: this tree script has no search field');
    return;
  }
  const heapWithout = [];
  const heapWith = [];
  const keystrokes = [];
  const byQuery = new Map();
  for (let run = 0; run < runs; run++) {
    heapWithout.push(await plainHeap(browser, plain));
    const result = await searchRun(browser, search, queries);
    heapWith.push(result.heap);
    const line = result.typed.map((q) => {
      keystrokes.push(...q.times);
      byQuery.set(q.query, [...(byQuery.get(q.query) || []), ...q.times]);
      return `"${q.query}" ${q.times.map((t) => t.toFixed(0)).join('/')} ms (${q.status}, ${q.shown} drawn)`;
    }).join('; ');
    console.log(`  search, run ${run + 1}: heap ${heapWith[run].toFixed(1)} MB with the field, ${heapWithout[run].toFixed(1)} MB without; ${line}`);
  }
  const worst = Math.max(...keystrokes);
  console.log(`  median: search heap ${median(heapWith).toFixed(1)} MB, without ${median(heapWithout).toFixed(1)} MB,` +
    ` ratio ${(median(heapWith) / median(heapWithout)).toFixed(3)} (target <= 1.3); keystroke median ${ms(median(keystrokes))},` +
    ` slowest ${ms(worst)} (${label}; target <= 150 ms)`);
  console.log(`  slowest keystroke by query: ${[...byQuery].map(([query, times]) => `"${query}" ${ms(Math.max(...times))}`).join(', ')}`);
}

async function mediumBenchmark(browser, scratch) {
  const top = mediumTree();
  const ours = writePage(path.join(scratch, 'medium'), 'tree.html', statements(top), { scriptLines });
  writeDiskTree(top, scratch);
  execFileSync('tree', ['-H', '.', '-o', path.join(scratch, 'tree-listing.html')], { cwd: path.join(scratch, 'Work'), stdio: 'ignore' });
  const theirs = path.join(scratch, 'tree-listing.html');
  console.log(`100,000 documents: our page ${(fs.statSync(ours).size / 1e6).toFixed(1)} MB, tree's page ${(fs.statSync(theirs).size / 1e6).toFixed(1)} MB`);
  if (!searchOnly) await mediumTimes(browser, ours, theirs);
  const search = writePage(path.join(scratch, 'medium'), 'search.html', statements(top), { scriptLines, extraSettings: ['USESEARCH = 1'] });
  await searchBenchmark(browser, '100,000', ours, search, mediumQueries);
}

async function mediumTimes(browser, ours, theirs) {
  const our = [];
  const their = [];
  const open = [];
  for (let run = 0; run < runs; run++) {
    const mine = await loadPage(browser, 'file://' + ours);
    our.push(mine.load);
    await toggleFolder(mine.page, '{Work}', '{Big}', true);
    open.push(await toggleFolder(mine.page, '{Big}', 'big00001.txt', true));
    await mine.context.close();
    console.log(`  our page, run ${run + 1}: drawn ${ms(mine.load)}, open 10,000 ${ms(open[run])}`);
  }
  for (let run = 0; run < runs; run++) {
    const other = await loadPage(browser, 'file://' + theirs);
    their.push(other.load);
    await other.context.close();
    console.log(`  tree's page, run ${run + 1}: ${ms(other.load)}`);
  }
  const ratio = median(our) / median(their);
  console.log(`  median: ours ${ms(median(our))}, tree -H ${ms(median(their))}, ratio ${ratio.toFixed(3)}; open 10,000 ${ms(median(open))}`);
}

async function largeBenchmark(browser, scratch) {
  const lines = statements(largeTree());
  const ours = writePage(path.join(scratch, 'large'), 'tree.html', lines, { scriptLines });
  const floor = writePage(path.join(scratch, 'large'), 'floor.html', lines, { scriptLines: floorLines });
  console.log(`1,000,000 documents: page ${(fs.statSync(ours).size / 1e6).toFixed(1)} MB`);
  if (!searchOnly) await largeTimes(browser, ours, floor);
  const search = writePage(path.join(scratch, 'large'), 'search.html', lines, { scriptLines, extraSettings: ['USESEARCH = 1'] });
  await searchBenchmark(browser, '1,000,000', ours, search, largeQueries);
}

async function largeTimes(browser, ours, floor) {
  const floorRow = [];
  const floorHeap = [];
  for (let run = 0; run < runs; run++) {
    const loaded = await loadPage(browser, 'file://' + floor);
    floorRow.push(loaded.firstRow);
    const heap = await heapMegabytes(loaded.context, loaded.page);
    floorHeap.push(heap.collected);
    await loaded.context.close();
    console.log(`  floor, run ${run + 1}: first row ${ms(loaded.firstRow)}, heap ${heap.collected.toFixed(1)} MB (${heap.asLeft.toFixed(1)} MB before collection)`);
  }
  const ourRow = [];
  const ourHeap = [];
  const open10k = [];
  const open100k = [];
  for (let run = 0; run < runs; run++) {
    const loaded = await loadPage(browser, 'file://' + ours);
    ourRow.push(loaded.firstRow);
    const heap = await heapMegabytes(loaded.context, loaded.page);
    ourHeap.push(heap.collected);
    await toggleFolder(loaded.page, '{Work}', '{Big10k}', true);
    open10k.push(await toggleFolder(loaded.page, '{Big10k}', 'a000001.txt', true));
    await toggleFolder(loaded.page, '{Big10k}', 'a000001.txt', false);
    open100k.push(await toggleFolder(loaded.page, '{Big100k}', 'b000001.txt', true));
    await loaded.context.close();
    console.log(`  ours, run ${run + 1}: first row ${ms(loaded.firstRow)}, heap ${heap.collected.toFixed(1)} MB (${heap.asLeft.toFixed(1)} MB before collection),` +
      ` open 10,000 ${ms(open10k[run])}, open 100,000 ${ms(open100k[run])}`);
  }
  console.log(`  median: floor ${ms(median(floorRow))}, ours ${ms(median(ourRow))}, ratio ${(median(ourRow) / median(floorRow)).toFixed(3)}` +
    ` (target <= 1.15); heap ${median(ourHeap).toFixed(1)} MB (floor ${median(floorHeap).toFixed(1)} MB; target <= 150 MB)`);
  console.log(`  median: open 10,000 ${ms(median(open10k))} (target <= 60 ms), open 100,000 ${ms(median(open100k))} (target <= 150 ms)`);
}

async function main() {
  const scratch = temporaryFolder('corvasel-bench-');
  console.log(`tree script: ${scriptOption ? scriptOption.slice('--script='.length) : 'the built page script'}, ${runs} runs`);
  try {
    const browser = await launchChromium();
    try {
      await mediumBenchmark(browser, scratch);
      await largeBenchmark(browser, scratch);
    } finally {
      await browser.close();
    }
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
