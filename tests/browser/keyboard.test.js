// The tree from the keyboard and for screen readers: roles, names, states,
// arrow keys, Enter; and a mouse user sees nothing of it.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { writePage, useBrowserRig } = require('./page.js');
const { rootCaption, sampleStatements } = require('./fixtures.js');
const { captions, clickConnector, painted } = require('./tree-view.js');

// The accessible name and state of the focused element.
const focused = (page) => page.evaluate(() => {
  const item = document.activeElement;
  const label = item.getAttribute('aria-labelledby');
  return [item.getAttribute('role'), (label ? document.getElementById(label) : item).textContent, item.getAttribute('aria-expanded')];
});

describe('keyboard and screen readers', () => {
  const rig = useBrowserRig((root) => {
    const folder = path.join(root, 'sample');
    writePage(folder, 'tree.html', sampleStatements);
    fs.writeFileSync(path.join(folder, 'a.txt'), 'contents of a.txt\n');
    const many = ['aux1 = insFld(level0, gFld("{Many}", "javascript:undefined"))'];
    for (let i = 1; i <= 250; i++) many.push(`insDoc(aux1, gLnk("B", "doc${i}", "doc${i}.txt"))`);
    writePage(path.join(root, 'many'), 'tree.html', many);
  });
  const open = () => rig.open(0, 'sample/tree.html');

  it('gives the tree and its items their roles, names, places and states', async () => {
    const { page, context } = await open();
    assert.equal(await page.getByRole('tree', { name: rootCaption }).count(), 1);
    assert.equal(await page.getByRole('treeitem', { name: rootCaption, exact: true, expanded: true }).count(), 1);
    assert.equal(await page.getByRole('treeitem', { name: '{Work}', exact: true, expanded: false }).count(), 1);
    await clickConnector(page, '{Work}');
    assert.equal(await page.getByRole('treeitem', { name: '{Work}', exact: true, expanded: true }).count(), 1);
    // One flat list of rows: level, set size and place in the set say where
    // each stands. Work holds five entries.
    const placing = await page.locator('[role=tree] > [role=treeitem]').evaluateAll((items) => items.map((item) =>
      [item.textContent, ...['aria-level', 'aria-setsize', 'aria-posinset'].map((name) => Number(item.getAttribute(name)))]));
    assert.deepEqual(placing, [[rootCaption, 1, 1, 1], ['{Work}', 2, 1, 1],
      ['{Img}', 3, 5, 1], ['{Arc}', 3, 5, 2], ['{Tmp}', 3, 5, 3], ['a.txt', 3, 5, 4], ['z.txt', 3, 5, 5]]);
    assert.equal(await page.locator('[role=treeitem] [role=treeitem], [role=group]').count(), 0);
    assert.equal(await page.getByRole('treeitem', { name: '{Img}', exact: true, expanded: false }).count(), 1);
    // Folders without entries and documents are leaves: no expanded state.
    for (const name of ['{Tmp}', 'a.txt']) {
      assert.equal(await page.getByRole('treeitem', { name, exact: true }).getAttribute('aria-expanded'), null, name);
    }
    await context.close();
  });

  it('moves with the arrow keys, Home and End, and opens and closes with Right and Left', async () => {
    const { page, context, errors } = await open();
    await page.keyboard.press('Tab');
    assert.deepEqual(await focused(page), ['treeitem', rootCaption, 'true']);
    const steps = [
      ['ArrowDown', ['treeitem', '{Work}', 'false']],
      ['ArrowRight', ['treeitem', '{Work}', 'true']],
      ['ArrowRight', ['treeitem', '{Img}', 'false']],
      ['ArrowDown', ['treeitem', '{Arc}', 'false']],
      ['ArrowRight', ['treeitem', '{Arc}', 'true']],
      ['ArrowDown', ['treeitem', '{Y2020}', 'false']],
      ['ArrowDown', ['treeitem', '{Y2021}', 'false']],
      ['ArrowDown', ['treeitem', '{Tmp}', null]],
      ['ArrowRight', ['treeitem', '{Tmp}', null]],
      ['ArrowUp', ['treeitem', '{Y2021}', 'false']],
      ['ArrowLeft', ['treeitem', '{Arc}', 'true']],
      ['ArrowLeft', ['treeitem', '{Arc}', 'false']],
      ['End', ['treeitem', 'z.txt', null]],
      ['ArrowDown', ['treeitem', 'z.txt', null]],
      ['ArrowLeft', ['treeitem', '{Work}', 'true']],
      ['Home', ['treeitem', rootCaption, 'true']],
      ['ArrowUp', ['treeitem', rootCaption, 'true']],
      ['ArrowLeft', ['treeitem', rootCaption, 'true']],
      ['ArrowDown', ['treeitem', '{Work}', 'true']],
      ['ArrowLeft', ['treeitem', '{Work}', 'false']],
    ];
    for (const [key, expected] of steps) {
      await page.keyboard.press(key);
      assert.deepEqual(await focused(page), expected, `after ${key}`);
    }
    assert.deepEqual(await captions(page), [rootCaption, '{Work}']);
    // Tab leaves the tree: one stop for the whole tree, none per link.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.closest('[role=tree]')), null);
    await page.keyboard.press('Shift+Tab');
    assert.deepEqual(await focused(page), ['treeitem', '{Work}', 'false']);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('opens and closes a folder with Enter and Space and follows a link with Enter', async () => {
    const { page, context } = await open();
    await page.keyboard.press('Tab');
    const scrolled = () => page.evaluate(() => window.scrollY);
    // The root stays open; Space does not scroll the page from the tree.
    for (const key of ['Enter', ' ']) {
      await page.keyboard.press(key);
      assert.deepEqual(await focused(page), ['treeitem', rootCaption, 'true'], key);
    }
    await page.keyboard.press('ArrowDown');
    for (const [key, expanded] of [['Enter', 'true'], ['Enter', 'false'], [' ', 'true'], [' ', 'false'], ['Enter', 'true']]) {
      await page.keyboard.press(key);
      assert.deepEqual(await focused(page), ['treeitem', '{Work}', expanded], `after ${JSON.stringify(key)}`);
    }
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowUp');
    assert.deepEqual(await focused(page), ['treeitem', 'a.txt', null]);
    await page.keyboard.press(' ');
    assert.equal(context.pages().length, 1, 'Space follows no link');
    const [popup] = await Promise.all([page.waitForEvent('popup'), page.keyboard.press('Enter')]);
    await popup.waitForLoadState();
    assert.equal((await popup.textContent('body')).trim(), 'contents of a.txt');
    assert.equal(context.pages().length, 2);
    assert.equal(await scrolled(), 0);
    await context.close();
  });

  it('keeps the page from scrolling on Space in a tall tree', async () => {
    const { page, context } = await rig.open(0, 'many/tree.html', { viewport: { width: 800, height: 300 } });
    await page.keyboard.press('Tab');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press(' ');
    assert.deepEqual(await focused(page), ['treeitem', '{Many}', 'true']);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press(' ');
    await painted(page);
    assert.equal(await page.evaluate(() => window.scrollY), 0);
    assert.deepEqual(await focused(page), ['treeitem', 'doc1', null]);
    await context.close();
  });

  it('moves through a folder of many documents, far out of view', async () => {
    const { page, context } = await rig.open(0, 'many/tree.html');
    await page.keyboard.press('Tab');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('End');
    assert.deepEqual(await focused(page), ['treeitem', 'doc250', null]);
    const inView = () => page.evaluate(() => {
      // A folder's element holds its contents too: its own row is the top 22 pixels.
      const box = document.activeElement.getBoundingClientRect();
      return [box.top >= 0 && box.top + 22 <= innerHeight, box.top];
    });
    assert.equal((await inView())[0], true, `row top at ${(await inView())[1]}`);
    for (let i = 0; i < 51; i++) await page.keyboard.press('ArrowUp');
    assert.deepEqual(await focused(page), ['treeitem', 'doc199', null]);
    assert.equal((await inView())[0], true, `row top at ${(await inView())[1]}`);
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(await focused(page), ['treeitem', 'doc200', null]);
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(await focused(page), ['treeitem', 'doc201', null]);
    await page.keyboard.press('ArrowLeft');
    assert.deepEqual(await focused(page), ['treeitem', '{Many}', 'true']);
    assert.equal((await inView())[0], true, `row top at ${(await inView())[1]}`);
    await context.close();
  });

  it('shows a focus mark for the keyboard only', async () => {
    const { page, context } = await open();
    const tree = page.getByRole('tree');
    const untouched = await tree.screenshot();
    // A mouse user opens, clicks a caption, closes again: the tree looks as before.
    await clickConnector(page, '{Work}');
    await page.getByRole('treeitem', { name: '{Img}', exact: true }).locator(':scope > a').click();
    await clickConnector(page, '{Img}');
    await clickConnector(page, '{Work}');
    await page.mouse.move(900, 650);
    await painted(page);
    assert.ok(untouched.equals(await tree.screenshot()), 'the mouse left a mark');
    await page.keyboard.press('Tab');
    assert.deepEqual(await focused(page), ['treeitem', '{Work}', 'false']);
    await painted(page);
    assert.ok(!untouched.equals(await tree.screenshot()), 'the keyboard focus is not shown');
    await context.close();
  });
});
