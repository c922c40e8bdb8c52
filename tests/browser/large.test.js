// Trees too deep or too long to draw whole: the rows stay one flat list
// whatever the depth, and only the rows near the window's view are in the
// page, while keys, scrolling and the remembered state reach every row.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { writePage, useBrowserRig } = require('./page.js');
const { rootCaption } = require('./fixtures.js');
const { visibleRows, clickConnector, painted, reloadUntil, screen, glyphs, columnsOnScreen } = require('./tree-view.js');

const levels = 5000;
const documents = 20000;

// Folder L holds folder L + 1 and the document fL.txt, in the generation
// walk's order: every folder statement first, then the documents from the
// deepest folder up. (The program's walk cannot reach such depths yet, so
// the test writes the statements itself.)
function deepStatements() {
  const out = [];
  for (let level = 1; level <= levels; level++) {
    out.push(`aux${level} = insFld(${level === 1 ? 'level0' : `aux${level - 1}`}, gFld("{L${level}}", "javascript:undefined"))`);
  }
  for (let level = levels; level >= 1; level--) out.push(`insDoc(aux${level}, gLnk("B", "f${level}.txt", "f${level}.txt"))`);
  return out;
}

function longStatements(caption) {
  const out = ['aux1 = insFld(level0, gFld("{Many}", "javascript:undefined"))'];
  for (let i = 1; i <= documents; i++) out.push(`insDoc(aux1, gLnk("B", "${caption(i)}", "doc${i}.txt"))`);
  return out;
}

// The focused row: caption, aria-level, aria-posinset, aria-setsize.
const focused = (page) => page.evaluate(() => {
  const item = document.activeElement;
  return [item.textContent, ...['aria-level', 'aria-posinset', 'aria-setsize'].map((name) => Number(item.getAttribute(name)))];
});

// How many elements deep the tree's element goes, and how many rows it holds.
const shape = (page) => page.evaluate(() => {
  const tree = document.querySelector('[role=tree]');
  let deepest = 0;
  for (const element of tree.querySelectorAll('*')) {
    let depth = 0;
    for (let e = element; e !== tree; e = e.parentElement) depth++;
    deepest = Math.max(deepest, depth);
  }
  return { deepest, rows: tree.querySelectorAll('[role=treeitem]').length };
});

// Rows inside the window, top to bottom, with their boxes.
const rowsInWindow = (page) => page.evaluate(() => [...document.querySelectorAll('[role=treeitem]')]
  .map((item) => ({ caption: item.textContent, box: item.getBoundingClientRect().toJSON() }))
  .filter((row) => row.box.bottom > 0 && row.box.top < innerHeight));

async function scrollTo(page, fraction) {
  await page.evaluate((f) => window.scrollTo(0, f * (document.documentElement.scrollHeight - innerHeight)), fraction);
  await painted(page);
}

// Dispatches key presses to the focused element inside the page: thousands
// of them, far quicker than through the browser's input.
const pressInPage = (page, key, times) => page.evaluate(([k, n]) => {
  for (let i = 0; i < n; i++) {
    document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
  }
}, [key, times]);

describe('deep and long trees', () => {
  const rig = useBrowserRig((root) => {
    writePage(path.join(root, 'deep'), 'tree.html', deepStatements());
    writePage(path.join(root, 'long'), 'tree.html', longStatements((i) => `doc${i}`));
    const wrapping = (i) => `doc${i} has a caption long enough to wrap onto more than one line in a narrow window`;
    writePage(path.join(root, 'wrapping'), 'tree.html', longStatements(wrapping));
  });

  it(`opens ${levels} nested folders and scrolls through them, the page staying a few elements deep`, async () => {
    const { page, context, errors } = await rig.open(1, 'deep/tree.html');
    await page.keyboard.press('Tab');
    await page.keyboard.press('ArrowDown');
    // Each folder: Right opens it, Right again goes to its first entry.
    await pressInPage(page, 'ArrowRight', 2 * levels);
    assert.deepEqual(await focused(page), [`f${levels}.txt`, levels + 2, 1, 1]);
    // localStorage holds every open folder; the cookie, at most 4,000 bytes, the first of them.
    const [stored, cookie] = await page.evaluate(() => [localStorage.getItem(`clickedFolder ${location.href}`), document.cookie]);
    assert.equal(stored.split('^').length - 1, levels + 1);
    assert.ok(cookie.length <= 4000 && stored.startsWith(cookie.replace(/^clickedFolder=/, '')), cookie.slice(-20));
    assert.ok(cookie.length > 3900, `${cookie.length} bytes of cookie`);
    const opened = await shape(page);
    assert.ok(opened.deepest <= 3, `${opened.deepest} elements deep`);
    assert.ok(opened.rows < 400, `${opened.rows} rows in the page`);

    for (const fraction of [0, 0.25, 0.5, 0.75, 1]) {
      await scrollTo(page, fraction);
      const inWindow = await rowsInWindow(page);
      assert.ok(inWindow.length >= 20, `${inWindow.length} rows in the window at ${fraction}`);
    }
    await page.keyboard.press('End');
    assert.deepEqual(await focused(page), ['f1.txt', 3, 2, 2]);
    await page.keyboard.press('Home');
    assert.deepEqual(await focused(page), [rootCaption, 1, 1, 1]);
    // The glyphs of the first rows: each folder has a document below its subfolder.
    const picture = await screen(page);
    const rows = await visibleRows(page);
    assert.deepEqual(rows.slice(1, 5).map((r) => [r.caption, columnsOnScreen(picture, r, glyphs)]), [
      ['{L1}', ['mlastnode']],
      ['{L2}', ['blank', 'mnode']],
      ['{L3}', ['blank', 'vertline', 'mnode']],
      ['{L4}', ['blank', 'vertline', 'vertline', 'mnode']],
    ]);

    // Every level comes back open from the remembered state.
    const openDrawn = (p) => p.evaluate(() => document.querySelectorAll('[role=treeitem][aria-expanded=true]').length > 20);
    assert.ok(await reloadUntil(page, openDrawn, true), 'no more than 20 open folders drawn after the reload');
    await scrollTo(page, 1);
    assert.deepEqual((await rowsInWindow(page)).slice(-1).map((r) => r.caption), ['f1.txt']);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it(`draws only the rows near the view of a folder of ${documents} documents`, async () => {
    const { page, context, errors } = await rig.open(0, 'long/tree.html');
    await clickConnector(page, '{Many}');
    const opened = await shape(page);
    assert.ok(opened.rows < 200, `${opened.rows} rows in the page`);
    assert.deepEqual((await rowsInWindow(page)).slice(0, 4).map((r) => r.caption), [rootCaption, '{Many}', 'doc1', 'doc2']);
    // The page is as high as all rows together.
    const height = await page.evaluate(() => document.querySelector('[role=tree]').getBoundingClientRect().height);
    assert.equal(height, (documents + 2) * 22);

    for (const fraction of [0.5, 1]) {
      await scrollTo(page, fraction);
      const inWindow = await rowsInWindow(page);
      const numbers = inWindow.map((r) => Number(r.caption.slice(3)));
      // In order and without holes: the rows stand where they belong.
      for (let i = 1; i < inWindow.length; i++) {
        assert.equal(numbers[i], numbers[i - 1] + 1);
        assert.equal(inWindow[i].box.top, inWindow[i - 1].box.bottom);
      }
      const expectedFirst = Math.floor(await page.evaluate(() => (scrollY - document.querySelector('[role=tree]').offsetTop) / 22)) - 1;
      assert.equal(numbers[0], expectedFirst, `first row at ${fraction}`);
      assert.ok((await shape(page)).rows < 200);
    }
    assert.equal((await rowsInWindow(page)).slice(-1)[0].caption, `doc${documents}`);

    // A row far from the view comes into the page when it takes the focus.
    await page.keyboard.press('Tab');
    assert.deepEqual(await focused(page), [rootCaption, 1, 1, 1]);
    await page.keyboard.press('End');
    assert.deepEqual(await focused(page), [`doc${documents}`, 3, documents, documents]);
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(await focused(page), ['doc1', 3, 1, documents]);
    await scrollTo(page, 1);
    // Out of view, the focused row stays in the page and keeps the focus.
    assert.deepEqual(await focused(page), ['doc1', 3, 1, documents]);
    // The root's row is far above, out of the page; the tree keeps its name.
    assert.equal(await page.locator('#cvI0').count(), 0);
    assert.equal(await page.getByRole('tree', { name: rootCaption, exact: true }).count(), 1);
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(await focused(page), ['doc2', 3, 2, documents]);
    assert.equal(await page.evaluate(() => document.activeElement.getBoundingClientRect().top >= 0), true);
    // Closing the folder from far down leaves the page short again.
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    assert.deepEqual(await focused(page), ['{Many}', 2, 1, 1]);
    assert.equal((await shape(page)).rows, 2);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('keeps wrapped rows of a long folder together as they scroll into view', async () => {
    const { page, context, errors } = await rig.open(0, 'wrapping/tree.html', { viewport: { width: 300, height: 600 } });
    await clickConnector(page, '{Many}');
    for (const fraction of [0.3, 1, 0.6, 0]) {
      await scrollTo(page, fraction);
      const inWindow = await rowsInWindow(page);
      assert.ok(inWindow.length > 3, `${inWindow.length} rows at ${fraction}`);
      for (let i = 1; i < inWindow.length; i++) {
        assert.equal(inWindow[i].box.top, inWindow[i - 1].box.bottom, `rows ${i - 1} and ${i} at ${fraction}`);
      }
      assert.ok(inWindow.some((r) => r.box.height > 22), 'the captions wrap');
    }
    // Without the browser's scroll anchoring, as in engines that have none,
    // rows stay where they are while others come and go above them: the
    // tree remembers how high the rows it has drawn were.
    await page.addStyleTag({ content: 'html, body { overflow-anchor: none; }' });
    await scrollTo(page, 0.5);
    for (let step = 0; step < 8; step++) {
      // The row nearest the middle of the window stays in it.
      const row = (await rowsInWindow(page)).find((r) => r.box.bottom > 300);
      const by = step < 4 ? 250 : -250;
      await page.evaluate((y) => window.scrollBy(0, y), by);
      await painted(page);
      const moved = (await rowsInWindow(page)).find((r) => r.caption === row.caption);
      assert.ok(moved, `${row.caption} left the window after scrolling by ${by}`);
      assert.equal(moved.box.top, row.box.top - by, `${row.caption} after scrolling by ${by}`);
    }
    await scrollTo(page, 1);
    // The last row ends where the tree does.
    const [last, treeBottom] = await page.evaluate(() => [
      [...document.querySelectorAll('[role=tree] > [role=treeitem]')].pop().textContent,
      document.querySelector('[role=tree]').getBoundingClientRect().bottom,
    ]);
    assert.match(last, new RegExp(`^doc${documents} `));
    const bottomRow = (await rowsInWindow(page)).slice(-1)[0];
    assert.equal(bottomRow.caption, last);
    assert.ok(Math.abs(bottomRow.box.bottom - treeBottom) < 1, `row ends at ${bottomRow.box.bottom}, tree at ${treeBottom}`);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
