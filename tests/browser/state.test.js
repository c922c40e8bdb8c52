// The remembered set of open folders: the "clickedFolder" cookie and its
// copy in localStorage under the page's own address, kept across reloads.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { writePage, useBrowserRig, transportNames } = require('./page.js');
const { rootCaption, sampleStatements, sampleRows } = require('./fixtures.js');
const { captions, clickConnector, reloadUntil, gotoUntil } = require('./tree-view.js');

const workOpen = [rootCaption, '{Work}', '{Img}', '{Arc}', '{Tmp}', 'a.txt', 'z.txt'];
const workAndArcOpen = [rootCaption, '{Work}', '{Img}', '{Arc}', '{Y2020}', '{Y2021}', '{Tmp}', 'a.txt', 'z.txt'];
const stored = (page) => page.evaluate(() => {
  const key = Object.keys(localStorage).find((k) => k.startsWith('clickedFolder'));
  return key === undefined ? null : { key, value: localStorage.getItem(key) };
});

// What the page shows after reloads until it shows `expected` (tree-view.js).
const reloadUntilShown = (page, expected) => reloadUntil(page, captions, expected);
const gotoUntilShown = (page, address, expected) => gotoUntil(page, address, captions, expected);

describe('remembered state', () => {
  const rig = useBrowserRig((root) => {
    writePage(path.join(root, 'sample'), 'tree.html', sampleStatements);
    writePage(path.join(root, 'sample'), 'other.html', sampleStatements);
    writePage(path.join(root, 'unkept'), 'tree.html', sampleStatements, { settings: { PRESERVESTATE: 0 } });
    writePage(path.join(root, 'all-open'), 'tree.html', sampleStatements, { settings: { STARTALLOPEN: 1 } });
  });

  for (const transport of [0, 1]) {
    it(`keeps the open folders across a reload (${transportNames[transport]})`, async () => {
      const { page, context, errors } = await rig.open(transport, 'sample/tree.html');
      await clickConnector(page, '{Work}');
      await clickConnector(page, '{Arc}');
      assert.deepEqual(await reloadUntilShown(page, workAndArcOpen), workAndArcOpen);
      await clickConnector(page, '{Arc}');
      assert.deepEqual(await reloadUntilShown(page, workOpen), workOpen);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('writes the cookie with node numbers in tree order, each followed by "^", for the page\'s own path', async () => {
    const { page, context } = await rig.open(1, 'sample/tree.html');
    const cookie = async () => (await context.cookies()).filter((c) => c.name === 'clickedFolder');
    assert.deepEqual(await cookie(), []);
    // Work is node 1, Arc 6, Y2021 9; the root (0) is always open.
    const steps = [
      ['{Work}', '0^1^'],
      ['{Arc}', '0^1^6^'],
      ['{Y2021}', '0^1^6^9^'],
      // Closing Arc leaves Y2021 open inside it.
      ['{Arc}', '0^1^9^'],
    ];
    for (const [caption, value] of steps) {
      await clickConnector(page, caption);
      const [only, ...rest] = await cookie();
      assert.deepEqual(rest, []);
      assert.equal(only.value, value, caption);
      assert.equal(only.path, '/sample/tree.html');
      assert.deepEqual(await stored(page), { key: `clickedFolder ${page.url()}`, value });
    }
    await context.close();
  });

  it('restores from the cookie alone and from localStorage alone, and copies one into the other', async () => {
    const { page, context } = await rig.open(1, 'sample/tree.html');
    await clickConnector(page, '{Work}');
    await page.evaluate(() => localStorage.clear());
    assert.deepEqual(await reloadUntilShown(page, workOpen), workOpen);
    assert.equal((await stored(page)).value, '0^1^');
    await context.clearCookies();
    assert.deepEqual(await reloadUntilShown(page, workOpen), workOpen);
    assert.deepEqual((await context.cookies()).map((c) => [c.name, c.value]), [['clickedFolder', '0^1^']]);
    await context.clearCookies();
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    assert.deepEqual(await captions(page), [rootCaption, '{Work}']);
    await context.close();
  });

  it('keeps state over file:// where Chromium keeps no cookie, and apart for each page', async () => {
    const address = (file) => rig.address(0, file);
    const { page, context } = await rig.open(0, 'sample/tree.html');
    await clickConnector(page, '{Work}');
    assert.equal(await page.evaluate(() => document.cookie), '');
    assert.equal((await stored(page)).value, '0^1^');
    await page.goto(address('sample/other.html'));
    assert.deepEqual(await captions(page), [rootCaption, '{Work}']);
    assert.deepEqual(await gotoUntilShown(page, address('sample/tree.html'), workOpen), workOpen);
    await context.close();
  });

  it('keeps two pages of one site apart over HTTP, in the cookie as in localStorage', async () => {
    const { page, context } = await rig.open(1, 'sample/tree.html');
    const other = rig.address(1, 'sample/other.html');
    await clickConnector(page, '{Work}');
    // The other page's first visit: nothing stored for it anywhere.
    await page.goto(other);
    assert.deepEqual(await captions(page), [rootCaption, '{Work}']);
    await clickConnector(page, '{Work}');
    await clickConnector(page, '{Arc}');
    await clickConnector(page, '{Img}');
    const cookies = (await context.cookies()).map((c) => [c.path, c.value]).sort();
    assert.deepEqual(cookies, [['/sample/other.html', '0^1^2^6^'], ['/sample/tree.html', '0^1^']]);
    // With localStorage gone, each page finds its own cookie.
    await page.evaluate(() => localStorage.clear());
    assert.deepEqual(await gotoUntilShown(page, rig.address(1, 'sample/tree.html'), workOpen), workOpen);
    await page.evaluate(() => localStorage.clear());
    const otherOpen = [rootCaption, '{Work}', '{Img}', '{Old}', 'b.png', 'c.png', '{Arc}', '{Y2020}', '{Y2021}', '{Tmp}',
      'a.txt', 'z.txt'];
    assert.deepEqual(await gotoUntilShown(page, other, otherOpen), otherOpen);
    await context.close();
  });

  it('ignores stored numbers that name documents or nothing', async () => {
    const { page, context, errors } = await rig.open(1, 'sample/tree.html');
    await context.addCookies([{ name: 'clickedFolder', value: '0^4^99^x^6^', url: rig.server.origin }]);
    await page.reload();
    // 4 is b.png and 99 does not exist; Arc (6) opens, though Work stays closed around it.
    assert.deepEqual(await captions(page), [rootCaption, '{Work}']);
    await clickConnector(page, '{Work}');
    assert.deepEqual(await captions(page), workAndArcOpen);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('lets the remembered state win over STARTALLOPEN 1', async () => {
    const { page, context } = await rig.open(0, 'all-open/tree.html');
    assert.equal((await captions(page)).length, sampleRows.length);
    await clickConnector(page, '{Work}');
    assert.deepEqual(await captions(page), [rootCaption, '{Work}']);
    assert.deepEqual(await reloadUntilShown(page, [rootCaption, '{Work}']), [rootCaption, '{Work}']);
    await context.close();
  });

  it('keeps nothing with PRESERVESTATE 0', async () => {
    const { page, context } = await rig.open(1, 'unkept/tree.html');
    await clickConnector(page, '{Work}');
    assert.deepEqual(await context.cookies(), []);
    assert.equal(await stored(page), null);
    await page.reload();
    assert.deepEqual(await captions(page), [rootCaption, '{Work}']);
    await context.close();
  });
});
