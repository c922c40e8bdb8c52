// The search of a split page with its index (--split --search) in Chromium,
// from file:// and over http, against the one page's search over the same
// tree: the same results, folders and count for every query of a table;
// the count marked while the query still loads; Enter opening the folders
// down to a result, loading just their parts.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { useBrowserRig, transportNames } = require('./page.js');
const { queries, writeTrees } = require('./lookup-fixture.js');
const { typeKeys } = require('./typing.js');

const program = process.env.CORVASEL_PROGRAM;
const LOADING = '\u8f09\u5165\u4e2d';

// Types the query and waits until the status no longer says it is loading.
async function search(page, query) {
  await page.fill('[role=search] input', query);
  await page.waitForFunction((loading) => !document.querySelector('[role=status]').textContent.includes(loading), LOADING);
  return page.evaluate(() => ({
    status: document.querySelector('[role=status]').textContent,
    options: [...document.querySelectorAll('[role=option]')].map((option) => [...option.children].map((part) => part.textContent)),
  }));
}

// The id of the folder of that name in the split page or its parts.
function folderId(root, name) {
  const folder = path.join(root, 'split');
  const files = [path.join(folder, 'page.html')];
  for (const entry of fs.readdirSync(folder).filter((e) => e.startsWith('page.parts-'))) {
    files.push(...fs.readdirSync(path.join(folder, entry)).map((file) => path.join(folder, entry, file)));
  }
  for (const file of files) {
    const found = new RegExp(`gFld\\("\\{${name}\\}"[^\\n]*\\r\\ninsPart\\(aux\\d+, (\\d+),`).exec(fs.readFileSync(file, 'latin1'));
    if (found) return found[1];
  }
  throw new Error(`no folder ${name}`);
}

describe('the search of a split page with its index', { skip: program ? false : 'CORVASEL_PROGRAM names no program (ctest sets it)' }, () => {
  const rig = useBrowserRig((root) => writeTrees(root, program));

  for (const [transport, name] of [[0, 'split'], [1, 'split'], [1, 'chunked']]) {
    it(`finds what the one page finds, in its order (${name}, ${transportNames[transport]})`, async () => {
      const split = await rig.open(transport, `${name}/page.html`);
      const one = await rig.open(transport, 'one/page.html');
      for (const query of queries) {
        const expected = await search(one.page, query);
        assert.deepEqual(await search(split.page, query), expected, JSON.stringify(query));
      }
      assert.deepEqual(split.errors, []);
      await split.context.close();
      await one.context.close();
    });
  }

  it('marks the count while the query loads, and gives it whole once done (http)', async () => {
    const split = await rig.open(1, 'split/page.html');
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    // The parts of Many wait: the count of the results before them shows.
    await split.page.route(/\/\d+\.[1-9]\.js$/, async (route) => {
      await held;
      await route.continue();
    });
    await split.page.fill('[role=search] input', 'report');
    await split.page.waitForFunction((loading) => {
      const status = document.querySelector('[role=status]').textContent;
      return /^\d+ /.test(status) && status.includes(loading);
    }, LOADING);
    release();
    const done = await search(split.page, 'report');
    const one = await rig.open(1, 'one/page.html');
    assert.equal(done.status, (await search(one.page, 'report')).status);
    assert.match(done.status, /^3[0-9] \u9805\u7b26\u5408$/);
    await split.context.close();
    await one.context.close();
  });

  it('announces the count a while after the last key, and again once it is final (http)', async () => {
    const split = await rig.open(1, 'split/page.html');
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await split.page.route(/\/\d+\.[1-9]\.js$/, async (route) => {
      await held;
      await route.continue();
    });
    const listening = typeKeys(split.page, 'report');
    // The pause comes while the parts of Many wait: the region says what is known.
    await split.page.waitForFunction((loading) => document.querySelector('[role=search] [aria-live=polite]').textContent.includes(loading), LOADING);
    release();
    const got = await listening;
    const one = await rig.open(1, 'one/page.html');
    assert.equal(got.status, (await search(one.page, 'report')).status);
    assert.equal(got.said.length, 2, JSON.stringify(got.said));
    assert.match(got.said[0][1], new RegExp(`^\\d+ \u9805\u7b26\u5408\uff0c${LOADING}`));
    assert.ok(got.said[0][0] >= 495, `said after ${got.said[0][0]} ms`);
    assert.equal(got.said[1][1], got.status);
    assert.ok(got.shown.length > got.said.length, JSON.stringify(got.shown));
    await split.context.close();
    await one.context.close();
  });

  for (const transport of [0, 1]) {
    it(`reveals a result with Enter: its folders open, its row focused (${transportNames[transport]})`, async () => {
      const split = await rig.open(transport, 'split/page.html');
      const asked = [];
      split.page.on('request', (request) => asked.push(path.basename(new URL(request.url()).pathname)));
      await search(split.page, 'item 017 report');
      asked.length = 0;
      await split.page.press('[role=search] input', 'Enter');
      await split.page.waitForFunction(() => document.activeElement?.getAttribute('role') === 'treeitem'
        && document.activeElement.textContent.includes('item 017 report.txt'));
      const open = await split.page.$$eval('[role=treeitem][aria-expanded=true] a', (links) => links.map((a) => a.textContent));
      assert.ok(open.includes('{Work}') && open.includes('{Many}'), open.join(' '));
      // The parts of Work and Many only, the folders on its path.
      const parts = asked.filter((name) => /^\d+(\.\d+)?\.js$/.test(name));
      const onPath = new Set([folderId(rig.root, 'Work'), folderId(rig.root, 'Many')]);
      assert.ok(parts.length >= 2, parts.join(' '));
      assert.deepEqual(parts.filter((name) => !onPath.has(name.split('.')[0])), [], parts.join(' '));
      assert.deepEqual(split.errors, []);
      await split.context.close();
    });
  }
});
