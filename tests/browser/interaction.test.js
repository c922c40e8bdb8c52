// Opening and closing folders with the mouse, following document links,
// and drawing a folder's rows only when it first opens.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { writeSamplePage, useBrowserRig, transportNames } = require('./page.js');
const { rootCaption } = require('./fixtures.js');
const { captions, clickConnector, clickCaption, rowOf, painted } = require('./tree-view.js');

// Rows in the page, shown or not.
const rowsInPage = (page) => page.evaluate(() => [...document.querySelectorAll('[role=treeitem]')].map((item) => item.textContent));

describe('interaction', () => {
  const rig = useBrowserRig((root) => {
    writeSamplePage(path.join(root, 'sample'));
  });

  for (const transport of [0, 1]) {
    const name = transportNames[transport];

    it(`opens and closes a folder by its connector (${name})`, async () => {
      const { page, context, errors } = await rig.open(transport, 'sample/tree.html');
      await clickConnector(page, '{Work}');
      assert.deepEqual(await captions(page), [rootCaption, '{Work}', '{Img}', '{Arc}', '{Tmp}', 'a.txt', 'z.txt']);
      assert.equal((await rowOf(page, '{Work}')).expanded, 'true');
      await clickConnector(page, '{Arc}');
      assert.deepEqual(await captions(page), [rootCaption, '{Work}', '{Img}', '{Arc}', '{Y2020}', '{Y2021}', '{Tmp}', 'a.txt', 'z.txt']);
      await clickConnector(page, '{Arc}');
      assert.deepEqual(await captions(page), [rootCaption, '{Work}', '{Img}', '{Arc}', '{Tmp}', 'a.txt', 'z.txt']);
      assert.equal((await rowOf(page, '{Arc}')).expanded, 'false');
      await clickConnector(page, '{Work}');
      assert.deepEqual(await captions(page), [rootCaption, '{Work}']);
      assert.equal((await rowOf(page, '{Work}')).expanded, 'false');
      // A folder without entries has nothing to open.
      await clickConnector(page, '{Work}');
      await clickConnector(page, '{Tmp}');
      assert.equal((await rowOf(page, '{Tmp}')).expanded, null);
      assert.deepEqual(await captions(page), [rootCaption, '{Work}', '{Img}', '{Arc}', '{Tmp}', 'a.txt', 'z.txt']);
      assert.deepEqual(errors, []);
      await context.close();
    });

    it(`opens a folder by its caption and leaves an open one open (${name})`, async () => {
      const { page, context, errors } = await rig.open(transport, 'sample/tree.html');
      const address = page.url();
      await clickCaption(page, '{Work}');
      assert.deepEqual(await captions(page), [rootCaption, '{Work}', '{Img}', '{Arc}', '{Tmp}', 'a.txt', 'z.txt']);
      await clickCaption(page, '{Work}');
      await clickCaption(page, '{Img}');
      await clickCaption(page, '{Img}');
      assert.deepEqual(await captions(page), [rootCaption, '{Work}', '{Img}', '{Old}', 'b.png', 'c.png', '{Arc}', '{Tmp}', 'a.txt', 'z.txt']);
      // The folder caption's link leads nowhere: the page stays.
      assert.equal(page.url(), address);
      assert.equal(context.pages().length, 1);
      assert.deepEqual(errors, []);
      await context.close();
    });

    it(`opens a document's link in a new window and stays (${name})`, async () => {
      const { page, context, errors } = await rig.open(transport, 'sample/tree.html');
      const address = page.url();
      await clickConnector(page, '{Work}');
      await clickConnector(page, '{Arc}');
      await clickConnector(page, '{Y2020}');
      const link = page.getByRole('link', { name: 'x.txt' });
      assert.equal(await link.getAttribute('target'), '_blank');
      assert.equal(await link.getAttribute('href'), 'Arc/Y2020/x.txt');
      const [popup] = await Promise.all([page.waitForEvent('popup'), clickCaption(page, 'x.txt')]);
      await popup.waitForLoadState();
      assert.equal(popup.url(), new URL('Arc/Y2020/x.txt', address).href);
      assert.equal((await popup.textContent('body')).trim(), 'contents of Arc/Y2020/x.txt');
      assert.equal(page.url(), address);
      assert.deepEqual(await captions(page), [rootCaption, '{Work}', '{Img}', '{Arc}', '{Y2020}', 'x.txt', '{Y2021}', '{Tmp}', 'a.txt', 'z.txt']);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('puts a folder\'s rows into the page only while it is open', async () => {
    const { page, context } = await rig.open(0, 'sample/tree.html');
    assert.deepEqual(await rowsInPage(page), [rootCaption, '{Work}']);
    await clickConnector(page, '{Work}');
    assert.deepEqual(await rowsInPage(page), [rootCaption, '{Work}', '{Img}', '{Arc}', '{Tmp}', 'a.txt', 'z.txt']);
    await clickConnector(page, '{Img}');
    const imgOpen = [rootCaption, '{Work}', '{Img}', '{Old}', 'b.png', 'c.png', '{Arc}', '{Tmp}', 'a.txt', 'z.txt'];
    assert.deepEqual(await rowsInPage(page), imgOpen);
    // The rows of a folder that stays open keep their elements.
    await page.getByRole('treeitem', { name: 'a.txt' }).evaluate((row) => { row.dataset.seen = 'yes'; });
    await clickConnector(page, '{Img}');
    assert.deepEqual(await rowsInPage(page), [rootCaption, '{Work}', '{Img}', '{Arc}', '{Tmp}', 'a.txt', 'z.txt']);
    await clickConnector(page, '{Img}');
    await painted(page);
    assert.deepEqual(await rowsInPage(page), imgOpen);
    assert.equal(await page.getByRole('treeitem', { name: 'a.txt' }).getAttribute('data-seen'), 'yes');
    await context.close();
  });

  it('draws an open folder inside a closed one when its parent opens', async () => {
    const { page, context } = await rig.open(0, 'sample/tree.html');
    await clickConnector(page, '{Work}');
    await clickConnector(page, '{Arc}');
    await clickConnector(page, '{Y2021}');
    await clickConnector(page, '{Arc}');
    await clickConnector(page, '{Work}');
    await clickConnector(page, '{Work}');
    assert.deepEqual(await captions(page), [rootCaption, '{Work}', '{Img}', '{Arc}', '{Tmp}', 'a.txt', 'z.txt']);
    await clickConnector(page, '{Arc}');
    assert.deepEqual(await captions(page), [rootCaption, '{Work}', '{Img}', '{Arc}', '{Y2020}', '{Y2021}', '{Q1}', '{Tmp}', 'a.txt', 'z.txt']);
    await context.close();
  });
});
