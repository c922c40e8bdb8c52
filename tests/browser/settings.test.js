// Settings that the page assigns after the head's script, and the browser
// detection that decides between the interactive tree and the drawn-open one.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { writePage, writeGlyphs, useBrowserRig } = require('./page.js');
const { rootCaption, sampleStatements, sampleRows } = require('./fixtures.js');
const { visibleRows, captions, clickConnector, clickCaption, screen, glyphs, columnsOnScreen, painted } = require('./tree-view.js');

const workOpen = [rootCaption, '{Work}', '{Img}', '{Arc}', '{Tmp}', 'a.txt', 'z.txt'];

// A folder's caption: its link is for the mouse, the row is what a screen
// reader meets.
const folderCaption = (page, name) => page.getByRole('treeitem', { name, exact: true }).locator(':scope > a');

describe('settings and detection', () => {
  const rig = useBrowserRig((root) => {
    const page = (name, options) => writePage(path.join(root, name), 'tree.html', sampleStatements, options);
    page('sample');
    page('icons', { settings: { USEICONS: 1 } });
    page('plain', { settings: { USETEXTLINKS: 0 } });
    page('frames', { settings: { USEFRAMES: 1 } });
    page('highlight', { extraSettings: ['HIGHLIGHT = 1'] });
    // A setting assigned after all tree statements still counts: settings
    // are read only when the tree is drawn.
    writePage(path.join(root, 'late'), 'tree.html', [...sampleStatements, 'STARTALLOPEN = 1']);
    page('iconpath', { extraSettings: ['ICONPATH = "glyphs/"'] });
    fs.mkdirSync(path.join(root, 'iconpath', 'glyphs'));
    writeGlyphs(path.join(root, 'iconpath', 'glyphs'));
    for (const name of fs.readdirSync(path.join(root, 'iconpath'))) {
      if (name.endsWith('.bmp')) fs.unlinkSync(path.join(root, 'iconpath', name));
    }
  });
  const open = (name, options) => rig.open(0, `${name}/tree.html`, options);

  it('shows icons instead of spacers with USEICONS 1, following the folder state', async () => {
    const { page: p, context } = await open('icons');
    const icons = () => p.locator('[role=tree] img').evaluateAll((all) => all.filter((img) => img.getClientRects().length).map((img) => img.getAttribute('src')));
    assert.deepEqual(await icons(), ['ftv2folderopen.gif', 'ftv2folderclosed.gif']);
    await clickConnector(p, '{Work}');
    assert.deepEqual(await icons(), ['ftv2folderopen.gif', 'ftv2folderopen.gif', 'ftv2folderclosed.gif',
      'ftv2folderclosed.gif', 'ftv2folderclosed.gif', 'ftv2doc.gif', 'ftv2doc.gif']);
    await clickConnector(p, '{Work}');
    assert.deepEqual(await icons(), ['ftv2folderopen.gif', 'ftv2folderclosed.gif']);
    await context.close();
  });

  it('makes captions plain text with USETEXTLINKS 0; only the connectors react', async () => {
    const { page: p, context } = await open('plain');
    assert.equal(await p.locator('[role=tree] a').count(), 0);
    await clickCaption(p, '{Work}');
    assert.deepEqual(await captions(p), [rootCaption, '{Work}']);
    await clickConnector(p, '{Work}');
    assert.deepEqual(await captions(p), workOpen);
    assert.equal((await visibleRows(p)).find((r) => r.caption === 'a.txt').captionTag, 'SPAN');
    await context.close();
  });

  it('sends folder links to the whole window with USEFRAMES 0 and to "basefrm" with 1', async () => {
    for (const [name, target] of [['sample', '_top'], ['frames', 'basefrm']]) {
      const { page: p, context } = await open(name);
      assert.equal(await folderCaption(p, '{Work}').getAttribute('target'), target, name);
      await context.close();
    }
  });

  it('highlights a clicked caption only with HIGHLIGHT 1', async () => {
    for (const [name, highlighted] of [['sample', false], ['highlight', true]]) {
      const { page: p, context } = await open(name);
      await clickCaption(p, '{Work}');
      await p.mouse.move(600, 600);
      const background = await folderCaption(p, '{Work}').evaluate((a) => getComputedStyle(a).backgroundColor);
      assert.equal(background !== 'rgba(0, 0, 0, 0)', highlighted, `${name}: ${background}`);
      await context.close();
    }
  });

  it('reads the settings when the tree is drawn, not when the script loads', async () => {
    const { page: p, context } = await open('late');
    assert.equal((await captions(p)).length, sampleRows.length);
    await context.close();
  });

  it('puts ICONPATH before every image name', async () => {
    const { page: p, context, errors } = await open('iconpath');
    await clickConnector(p, '{Work}');
    const picture = await screen(p);
    const rows = await visibleRows(p);
    assert.deepEqual(rows.slice(1).map((r) => columnsOnScreen(picture, r, glyphs)),
      [['mlastnode'], ['blank', 'pnode'], ['blank', 'pnode'], ['blank', 'node'], ['blank', 'node'], ['blank', 'lastnode']]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('detects the engine by what it can do', async () => {
    const cases = [
      [{}, true],
      // An unknown name changes nothing: the capabilities decide.
      [{ initScript: () => Object.defineProperty(navigator, 'userAgent', { get: () => 'Mozilla/4.0 (compatible; Unknown 1.0)' }) }, true],
    ];
    for (const [options, interactive] of cases) {
      const { page: p, context } = await open('sample', options);
      const info = await p.evaluate(() => xbBrowser);
      assert.equal(info.family, 'chromium');
      assert.equal(info.os, 'unix');
      assert.equal(info.canInsertHTML, interactive);
      assert.equal(info.canStore, true);
      await clickConnector(p, '{Work}');
      assert.deepEqual(await captions(p), workOpen);
      await context.close();
    }
    const { page: p, context } = await open('sample');
    const version = await p.evaluate(() => [xbBrowser.version, Number(/Chrome\/(\d+)/.exec(navigator.userAgent)[1])]);
    assert.equal(version[0], version[1]);
    await context.close();
  });

  it('draws the whole tree open, without opening and closing, where markup cannot be added after loading', async () => {
    const { page: p, context, errors } = await open('sample', { initScript: () => { delete Element.prototype.insertAdjacentHTML; } });
    assert.equal(await p.evaluate(() => xbBrowser.canInsertHTML), false);
    const picture = await screen(p);
    const rows = await visibleRows(p);
    assert.deepEqual(rows.map((r) => [r.caption, columnsOnScreen(picture, r, glyphs)]),
      sampleRows.map(([, caption, , columns]) => [caption, columns]));
    await clickConnector(p, '{Work}');
    await clickCaption(p, '{Img}');
    await painted(p);
    assert.equal((await visibleRows(p)).length, sampleRows.length);
    assert.equal(await p.getByRole('link', { name: 'a.txt' }).getAttribute('target'), '_blank');
    assert.deepEqual(errors, []);
    await context.close();
  });
});
