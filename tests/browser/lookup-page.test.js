// The search of a split page with its index (--split --search) in Chromium,
// from file:// and over http, against the one page's search over the same
// tree: the same first screen of results, with their folders, and the same
// count or a lower bound that says so, for every query of a table, entered
// at once and typed key by key; the count marked while the query still
// loads; more results as the reader scrolls or moves past the last; Enter
// opening the folders down to a result, loading just their parts.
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

const AT_LEAST = /^\u81f3\u5c11 ([\d,]+) \u9805\u7b26\u5408$/;
const countOf = (status) => Number(status.replace(/,/g, '').split(' ')[0]);

// The list's results drawn and the status, once it no longer says it is loading.
async function shown(page) {
  await page.waitForFunction((loading) => !document.querySelector('[role=status]').textContent.includes(loading), LOADING, { polling: 20 });
  return page.evaluate(() => {
    const options = [...document.querySelectorAll('[role=option]')]
      .sort((a, b) => Number(a.getAttribute('aria-posinset')) - Number(b.getAttribute('aria-posinset')));
    return {
      status: document.querySelector('[role=status]').textContent,
      options: options.map((option) => [...option.children].map((part) => part.textContent)),
      places: options.map((option) => [Number(option.getAttribute('aria-posinset')), Number(option.getAttribute('aria-setsize'))]),
    };
  });
}

// Holds back every file of captions but the first until the function it
// resolves with is called.
async function holdLaterCaptions(page) {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await page.route(/\/c[1-9]\d*\.js$/, async (route) => {
    await held;
    await route.continue();
  });
  return release;
}

// Enters the query at once.
async function search(page, query) {
  await page.fill('[role=search] input', query);
  return shown(page);
}

// The split page's first screen is the one page's; its count is the one
// page's or, where the split page cannot tell it yet, at least so many (no
// fewer than it shows, no more than there are).
// Each result drawn says its place among all results, and how many there
// are where the count is exact (the one page's always is), else -1.
function assertSameScreen(got, expected, query) {
  const name = JSON.stringify(query);
  assert.deepEqual(got.options, expected.options, name);
  const total = expected.options.length ? countOf(expected.status) : 0;
  assert.deepEqual(expected.places, expected.options.map((_, i) => [i + 1, total]), `${name}: the one page's places`);
  const atLeast = AT_LEAST.exec(got.status);
  if (!atLeast) {
    assert.equal(got.status, expected.status, name);
    assert.deepEqual(got.places, expected.places, `${name}: places`);
    return;
  }
  const least = countOf(atLeast[1]);
  assert.ok(least >= Math.min(total, got.options.length) && least <= total, `${name}: ${got.status} of ${total}`);
  assert.deepEqual(got.places, expected.places.map(([place]) => [place, -1]), `${name}: places while the count is not known`);
}

// The packs (file names) that hold the parts of the folder of that name, as
// its insPart in the split page or a pack says.
function folderPacks(root, name) {
  const folder = path.join(root, 'split');
  const files = [path.join(folder, 'page.html')];
  for (const entry of fs.readdirSync(folder).filter((e) => e.startsWith('page.parts-'))) {
    files.push(...fs.readdirSync(path.join(folder, entry)).map((file) => path.join(folder, entry, file)));
  }
  for (const file of files) {
    const found = new RegExp(`gFld\\("\\{${name}\\}"[^\\n]*\\r\\ninsPart\\(aux\\d+, \\d+, \\[([\\d, ]*)\\]`).exec(fs.readFileSync(file, 'latin1'));
    if (found) return found[1].split(', ').filter((pack) => pack !== '').map((pack) => `${pack}.js`);
  }
  throw new Error(`no folder ${name}`);
}

describe('the search of a split page with its index', { skip: program ? false : 'CORVASEL_PROGRAM names no program (ctest sets it)' }, () => {
  const rig = useBrowserRig((root) => writeTrees(root, program));

  for (const [transport, name] of [[0, 'split'], [1, 'split'], [1, 'chunked']]) {
    it(`shows the one page's first screen and its count or at least so many (${name}, ${transportNames[transport]})`, async () => {
      const split = await rig.open(transport, `${name}/page.html`);
      const one = await rig.open(transport, 'one/page.html');
      const asked = [];
      split.page.on('request', (request) => asked.push(path.basename(new URL(request.url()).pathname)));
      for (const query of queries) {
        assertSameScreen(await search(split.page, query), await search(one.page, query), query);
      }
      // The results' rows need no folder's part.
      assert.deepEqual(asked.filter((file) => /^\d+(\.\d+)?\.js$/.test(file)), []);
      assert.deepEqual(split.errors, []);
      await split.context.close();
      await one.context.close();
    });
  }

  it('shows after each key typed the one page\'s first screen and its count or at least so many (http)', async () => {
    const split = await rig.open(1, 'chunked/page.html');
    const one = await rig.open(1, 'one/page.html');
    for (const query of [...queries, 'zzq']) {
      await split.page.fill('[role=search] input', '');
      await split.page.focus('[role=search] input');
      const keys = Array.from(query);
      for (let i = 1; i <= keys.length; i++) {
        await split.page.keyboard.type(keys[i - 1]);
        const prefix = keys.slice(0, i).join('');
        assertSameScreen(await shown(split.page), await search(one.page, prefix), prefix);
      }
      // Keys faster than the loads: each query typed past stops, and only
      // the last one's results show.
      await split.page.fill('[role=search] input', '');
      await typeKeys(split.page, query);
      assertSameScreen(await shown(split.page), await search(one.page, query), `${query}, typed at once`);
    }
    assert.deepEqual(split.errors, []);
    await split.context.close();
    await one.context.close();
  });

  // With wildcards too: their count is never taken from a list.
  for (const query of ['report', 'rep*t', 'r?port']) {
    it(`marks the count while the query loads, at least so many while more may come (${query}, http)`, async () => {
      const split = await rig.open(1, 'split/page.html');
      // The captions after the first file's wait: the count of the results in it shows.
      const release = await holdLaterCaptions(split.page);
      await split.page.fill('[role=search] input', query);
      await split.page.waitForFunction((loading) => {
        const status = document.querySelector('[role=status]').textContent;
        return /^\u81f3\u5c11 1 /.test(status) && status.includes(loading);
      }, LOADING, { polling: 20 });
      release();
      const done = await shown(split.page);
      const one = await rig.open(1, 'one/page.html');
      const expected = await search(one.page, query);
      assert.match(expected.status, /^3[0-9] \u9805\u7b26\u5408$/);
      assert.match(done.status, AT_LEAST);
      assertSameScreen(done, expected, query);
      await split.context.close();
      await one.context.close();
    });
  }

  it('loads more as the reader scrolls the list or moves past the last result with the keys (file://)', async () => {
    const split = await rig.open(0, 'chunked/page.html');
    const one = await rig.open(0, 'one/page.html');
    const active = (page) => page.evaluate(() => document.querySelector('[role=option][aria-selected=true]')?.firstChild.textContent);
    const keptRows = (page) => page.evaluate(() => document.querySelector('[role=listbox] > div').offsetHeight / 36);
    for (const page of [split.page, one.page]) await search(page, 'report');
    const first = await keptRows(split.page);
    assert.ok(first < await keptRows(one.page), `${first} rows loaded at first`);
    // Down to the last loaded, and once more: the next comes and is active.
    for (let i = 0; i <= first; i++) {
      for (const page of [split.page, one.page]) await page.press('[role=search] input', 'ArrowDown');
    }
    await shown(split.page);
    await split.page.waitForFunction((rows) => document.querySelector('[role=option][aria-selected=true]')
      ?.getAttribute('aria-posinset') === String(rows + 1), first, { polling: 20 });
    assert.equal(await active(split.page), await active(one.page));
    // End goes to the last loaded and loads more, until there are no more.
    for (let presses = 0; presses < 10 && AT_LEAST.test((await shown(split.page)).status); presses++) {
      await split.page.press('[role=search] input', 'End');
    }
    await split.page.press('[role=search] input', 'End');
    await shown(split.page);
    await one.page.press('[role=search] input', 'PageUp');
    await one.page.fill('[role=search] input', 'report');
    await one.page.press('[role=search] input', 'ArrowUp');
    assert.equal(await active(split.page), await active(one.page));
    assert.equal((await shown(split.page)).status, (await shown(one.page)).status);
    // A query of one character knows its count; scrolling loads its results.
    for (const page of [split.page, one.page]) await search(page, 'e');
    const count = (await shown(one.page)).status;
    assert.equal((await shown(split.page)).status, count);
    const total = countOf(count);
    for (let scrolls = 0; scrolls < 20; scrolls++) {
      const before = await keptRows(split.page);
      if (before >= total) break;
      // A page not drawn at the moment gets its scroll event later: it is sent at once.
      await split.page.evaluate(() => {
        const list = document.querySelector('[role=listbox]');
        list.scrollTop = list.scrollHeight;
        list.dispatchEvent(new Event('scroll'));
      });
      await split.page.waitForFunction((rows) => document.querySelector('[role=listbox] > div').offsetHeight / 36 > rows, before, { polling: 20 });
    }
    assert.equal(await keptRows(split.page), total);
    assert.equal((await shown(split.page)).status, count);
    assert.deepEqual(split.errors, []);
    await split.context.close();
    await one.context.close();
  });

  it('announces the count a while after the last key, and again once it is final (http)', async () => {
    const split = await rig.open(1, 'split/page.html');
    const release = await holdLaterCaptions(split.page);
    const listening = typeKeys(split.page, 'report');
    // The pause comes while the captions wait: the region says what is known.
    await split.page.waitForFunction((loading) => document.querySelector('[role=search] [aria-live=polite]').textContent.includes(loading), LOADING,
      { polling: 20 });
    release();
    const got = await listening;
    assert.match(got.status, AT_LEAST);
    assert.equal(got.said.length, 2, JSON.stringify(got.said));
    assert.match(got.said[0][1], new RegExp(`^\u81f3\u5c11 1 \u9805\u7b26\u5408\uff0c${LOADING}`));
    assert.ok(got.said[0][0] >= 495, `said after ${got.said[0][0]} ms`);
    assert.equal(got.said[1][1], got.status);
    assert.ok(got.shown.length > got.said.length, JSON.stringify(got.shown));
    await split.context.close();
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
      // The packs of Work's and Many's parts only, the folders on its path,
      // each once.
      const parts = asked.filter((name) => /^\d+\.js$/.test(name));
      const onPath = new Set([...folderPacks(rig.root, 'Work'), ...folderPacks(rig.root, 'Many')]);
      assert.ok(parts.length >= 2, parts.join(' '));
      assert.deepEqual(parts.filter((name) => !onPath.has(name)), [], parts.join(' '));
      assert.equal(new Set(parts).size, parts.length, parts.join(' '));
      assert.deepEqual(split.errors, []);
      await split.context.close();
    });
  }
});
