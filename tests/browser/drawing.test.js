// How the tree is drawn: rows, the glyph of every column as it appears on
// the screen, spacers, row heights, the root, wrapping.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { writePage, useBrowserRig, transportNames, glyphAt } = require('./page.js');
const { sampleStatements, sampleRows, sampleOpenable } = require('./fixtures.js');
const { visibleRows, clickConnector, rowHeights, screen, glyphs, columnsOnScreen, rowOf } = require('./tree-view.js');

describe('drawing', () => {
  const rig = useBrowserRig((root) => {
    writePage(path.join(root, 'sample'), 'tree.html', sampleStatements);
    writePage(path.join(root, 'sample-open'), 'tree.html', sampleStatements, { settings: { STARTALLOPEN: 1 } });
    const long = 'A caption long enough to wrap onto several lines in a narrow window';
    const wrapStatements = [
      'aux1 = insFld(level0, gFld("{Work}", "javascript:undefined"))',
      'aux2 = insFld(aux1, gFld("{Deep}", "javascript:undefined"))',
      `insDoc(aux2, gLnk("B", "${long} (not last)", "one.txt"))`,
      `insDoc(aux2, gLnk("B", "${long} (last)", "two.txt"))`,
      'insDoc(aux1, gLnk("B", "after.txt", "after.txt"))',
    ];
    for (const wrap of [0, 1]) {
      writePage(path.join(root, `wrap${wrap}`), 'tree.html', wrapStatements, { settings: { WRAPTEXT: wrap, STARTALLOPEN: 1 } });
    }
  });

  for (const transport of [0, 1]) {
    it(`starts with the root open and the rest closed (${transportNames[transport]})`, async () => {
      const { page, context, errors } = await rig.open(transport, 'sample/tree.html');
      const rows = await visibleRows(page);
      assert.deepEqual(rows.map((r) => [r.caption, r.expanded]), [[sampleRows[0][1], 'true'], ['{Work}', 'false']]);
      const picture = await screen(page);
      assert.deepEqual(columnsOnScreen(picture, rows[1], glyphs), ['plastnode']);
      assert.deepEqual(errors, []);
      await context.close();
    });

    it(`draws every row and the exact glyph of every column (${transportNames[transport]})`, async () => {
      const { page, context, errors } = await rig.open(transport, 'sample/tree.html');
      // Open every folder that has entries, outermost first, by its connector.
      for (const caption of sampleOpenable) await clickConnector(page, caption);
      const rows = await visibleRows(page);
      assert.deepEqual(rows.map((r) => r.caption), sampleRows.map(([, caption]) => caption));
      const picture = await screen(page);
      for (const [index, [, caption, isFolder, columns]] of sampleRows.entries()) {
        const row = rows[index];
        assert.equal(row.depth, columns.length, caption);
        assert.deepEqual(columnsOnScreen(picture, row, glyphs), columns.map((c) => c), caption);
        // The blank spacer: 2 pixels before a folder's caption, 3 before a document's.
        assert.equal(row.captionLeft, row.treeLeft + 16 * row.depth + (isFolder ? 2 : 3), `spacer of ${caption}`);
        const expanded = columns.length && /^m/.test(columns[columns.length - 1]) ? 'true' : null;
        if (caption !== sampleRows[0][1]) assert.equal(row.expanded, expanded, `aria-expanded of ${caption}`);
      }
      // Rows are 22 pixels high, so the columns join up.
      assert.deepEqual(await rowHeights(page), sampleRows.map(() => 22));
      // Nothing but white left of the root caption: the root has no connector.
      assert.equal(glyphAt(picture, rows[0].treeLeft, rows[0].top).split('\n').map((line) => line.slice(0, 2)).join(''), '.'.repeat(44));
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('draws the same tree with STARTALLOPEN 1 without any click', async () => {
    const { page, context } = await rig.open(0, 'sample-open/tree.html');
    const rows = await visibleRows(page);
    const picture = await screen(page);
    assert.deepEqual(rows.map((r) => [r.caption, columnsOnScreen(picture, r, glyphs)]),
      sampleRows.map(([, caption, , columns]) => [caption, columns]));
    await context.close();
  });

  it('loads every glyph, the three icon names once each, from the page\'s own folder', async () => {
    rig.server.requests.length = 0;
    const { page, context } = await rig.open(1, 'sample/tree.html');
    await page.waitForLoadState('networkidle');
    const asked = rig.server.requests.filter((p) => /ftv2/.test(p)).sort();
    const names = ['blank.bmp', 'doc.gif', 'folderclosed.gif', 'folderopen.gif', 'lastnode.bmp', 'mlastnode.bmp',
      'mnode.bmp', 'node.bmp', 'plastnode.bmp', 'pnode.bmp', 'vertline.bmp'];
    assert.deepEqual(asked, names.map((n) => `/sample/ftv2${n}`));
    // With USEICONS 0 no icon is drawn: the tree holds no image elements at all.
    assert.equal(await page.locator('[role=tree] img').count(), 0);
    await context.close();
  });

  it('cannot close the root', async () => {
    const { page, context } = await rig.open(0, 'sample/tree.html');
    const rootRow = await rowOf(page, sampleRows[0][1]);
    await page.mouse.click(rootRow.treeLeft + 1, rootRow.top + 11);
    await page.mouse.click(rootRow.captionLeft + 3, rootRow.top + 11);
    await page.keyboard.press('Tab');
    await page.keyboard.press('ArrowLeft');
    assert.deepEqual((await visibleRows(page)).map((r) => r.caption), [sampleRows[0][1], '{Work}']);
    await context.close();
  });

  it('wraps a long caption within its row with WRAPTEXT 1 and keeps the lines going', async () => {
    const { page, context } = await rig.open(0, 'wrap1/tree.html', { viewport: { width: 260, height: 600 } });
    const rows = await visibleRows(page);
    const heights = await rowHeights(page);
    const picture = await screen(page);
    const notLast = rows.findIndex((r) => r.caption.endsWith('(not last)'));
    const last = rows.findIndex((r) => r.caption.endsWith('(last)'));
    for (const index of [notLast, last]) assert.ok(heights[index] > 44, `row ${index} is ${heights[index]} high`);
    // Below the first 22 pixels: the ancestor columns go on, and the
    // connector column carries the vertical line only where a sibling follows.
    const below = (row, y) => columnsOnScreen(picture, row, glyphs, row.top + y);
    for (let y = 22; y + 22 <= heights[notLast]; y += 22) {
      assert.deepEqual(below(rows[notLast], y), ['blank', 'vertline', 'vertline']);
    }
    for (let y = 22; y + 22 <= heights[last]; y += 22) {
      assert.deepEqual(below(rows[last], y), ['blank', 'vertline', 'blank']);
    }
    await context.close();
  });

  it('keeps a long caption on one line with WRAPTEXT 0', async () => {
    const { page, context } = await rig.open(0, 'wrap0/tree.html', { viewport: { width: 260, height: 600 } });
    assert.deepEqual(await rowHeights(page), [22, 22, 22, 22, 22, 22]);
    await context.close();
  });
});
