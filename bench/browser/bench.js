#!/usr/bin/env node
// Benchmark of the page's tree script in headless Chromium, run by hand:
//
//   npm ci --prefix tests/browser      # once, for playwright-core
//   node bench/browser/bench.js [runs]  # default 5 runs
//
// It writes a page of 100,000 documents in 1,000 folders (one of them
// holding 10,000 documents) in the program's page format, and the same
// folder tree as real empty files on disk, from which Debian's `tree -H`
// writes its own HTML listing. In one Chromium it then measures, per run
// in a fresh browser context (all runs of our page first, then tree's):
//   - our page: from navigation start until the frame after the load event
//     (the tree is drawn during loading, so this is "until drawn");
//   - opening the folder of 10,000 documents by its connector, until the
//     frame that shows its rows has been painted;
//   - tree's page: from navigation start until the frame after its load event.
// It prints medians and the ratio of our page's time to tree's. Targets:
// ratio <= 0.25, opening the 10,000-document folder < 300 ms.
// Everything it writes goes to a temporary folder that it removes at the end.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

// The browser tests' page assembly; it loads playwright-core from tests/browser.
const { writePage, temporaryFolder, launchChromium } = require('../../tests/browser/page.js');

const runs = Math.max(1, parseInt(process.argv[2] || '5', 10));
const totalDocuments = 100000;
const bigFolderDocuments = 10000;
const sections = 9;
// 1 top folder + 1 big folder + 9 sections + 989 leaf folders = 1,000 folders.
const leafFolders = 989;

// The folder tree as { name, folders: [...], files: [...] }.
function folderTree() {
  const pad = (n, width) => String(n).padStart(width, '0');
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

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

// Milliseconds from navigation start until the frame after the load event;
// with watchTree also until the tree was put into the page.
async function loadTime(browser, url, watchTree) {
  const context = await browser.newContext();
  const page = await context.newPage();
  if (watchTree) {
    await page.addInitScript(() => {
      new MutationObserver((records, observer) => {
        if (document.querySelector('[role=tree]')) {
          window.treeInPageAt = performance.now();
          observer.disconnect();
        }
      }).observe(document, { childList: true, subtree: true });
    });
  }
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  const time = await page.evaluate(`(${nextFrame})().then(() => performance.now())`);
  const treeAt = watchTree ? await page.evaluate(() => window.treeInPageAt) : undefined;
  return { context, page, time, treeAt };
}

async function main() {
  const scratch = temporaryFolder('corvasel-bench-');
  try {
    const top = folderTree();
    const ours = writePage(path.join(scratch, 'page'), 'tree.html', statements(top));
    writeDiskTree(top, scratch);
    const work = path.join(scratch, 'Work');
    execFileSync('tree', ['-H', '.', '-o', path.join(scratch, 'tree-listing.html')], { cwd: work, stdio: 'ignore' });
    const theirs = path.join(scratch, 'tree-listing.html');
    console.log(`our page ${(fs.statSync(ours).size / 1e6).toFixed(1)} MB, tree's page ${(fs.statSync(theirs).size / 1e6).toFixed(1)} MB, ${runs} runs`);

    const browser = await launchChromium();
    const ourLoad = [];
    const theirLoad = [];
    const open = [];
    const treeIn = [];
    // All runs of one page, then all of the other: a run right after the
    // other page's 100,000 rows pays for its clean-up in the same renderer.
    try {
      for (let run = 0; run < runs; run++) {
        const mine = await loadTime(browser, 'file://' + ours, true);
        ourLoad.push(mine.time);
        treeIn.push(mine.treeAt);
        // Open Work (its ten folders), then time the 10,000-document folder.
        await mine.page.click('#cvI1 > .cvRow', { position: { x: 8, y: 11 } });
        const bigId = await mine.page.evaluate(() => level0.children[0].children[0].id);
        const openTime = await mine.page.evaluate(`(() => {
          const item = document.getElementById('cvI${bigId}');
          const start = performance.now();
          item.firstElementChild.dispatchEvent(new MouseEvent('click', { bubbles: true, clientX: item.getBoundingClientRect().left + 8, clientY: item.getBoundingClientRect().top + 11 }));
          return (${nextFrame})().then(() => {
            const rows = document.querySelectorAll('#cvI${bigId} [role=treeitem]').length;
            if (rows !== ${bigFolderDocuments}) throw new Error('drew ' + rows + ' rows');
            return performance.now() - start;
          });
        })()`);
        open.push(openTime);
        await mine.context.close();
        console.log(`our page, run ${run + 1}: drawn ${mine.time.toFixed(0)} ms (tree in the page at ${mine.treeAt.toFixed(0)} ms), open 10,000 ${openTime.toFixed(0)} ms`);
      }
      for (let run = 0; run < runs; run++) {
        const other = await loadTime(browser, 'file://' + theirs);
        theirLoad.push(other.time);
        await other.context.close();
        console.log(`tree's page, run ${run + 1}: ${other.time.toFixed(0)} ms`);
      }
    } finally {
      await browser.close();
    }
    const ourMedian = median(ourLoad);
    const theirMedian = median(theirLoad);
    const openMedian = median(open);
    console.log(`median: our page drawn ${ourMedian.toFixed(0)} ms; tree -H page ${theirMedian.toFixed(0)} ms; ratio ${(ourMedian / theirMedian).toFixed(3)} (target <= 0.25)`);
    console.log(`median: tree put into the page ${median(treeIn).toFixed(0)} ms after navigation start`);
    console.log(`median: open a folder of 10,000 documents ${openMedian.toFixed(0)} ms (target < 300 ms)`);
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
