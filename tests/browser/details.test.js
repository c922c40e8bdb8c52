// The details column (USEDETAILS = 1): sizes, dates and folder totals from
// the figures the statements carry, the exact figures as each row's
// tooltip, a column that leaves the captions where they are; figures
// ignored without the setting; and the root caption of a page with its own
// title.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { writePage, useBrowserRig } = require('./page.js');
const { rootCaption, sampleStatements } = require('./fixtures.js');
const { visibleRows } = require('./tree-view.js');

const files = '\u500b\u6a94\u6848';
const bytes = '\u4f4d\u5143\u7d44';
const modified = '\u4fee\u6539\u6642\u9593';

// The figures that the program adds to each of the sample statements, in
// their order: a folder's files and bytes, a file's bytes and time; and the
// size as `ls -lh` writes it.
const figures = [
  [5, 1234567893682, '1.2T'], // {Work}
  [2, 2560, '2.5K'], // {Img}
  [0, 0, '0'], // {Old}
  [1024, '1.0K', '2024-05-01T12:34:56+08:00'], // b.png
  [1536, '1.5K', '2023-12-31T23:59:59-05:00'], // c.png
  [1, 0, '0'], // {Arc}
  [1, 0, '0'], // {Y2020}
  [0, '0', '1999-01-02T03:04:05+00:00'], // x.txt
  [0, 0, '0'], // {Y2021}
  [0, 0, '0'], // {Q1}
  [0, 0, '0'], // {Tmp}
  [1234567890123, '1.2T', '2024-02-29T00:00:00+08:00'], // a.txt
  [999, '999', '2030-10-10T10:10:10+05:30'], // z.txt
];

// A statement with its figures as trailing arguments.
const withFigures = (statement, values) => statement.replace(/\)\)$/, values.map((v) => `, ${JSON.stringify(v)}`).join('') + '))');
const detailStatements = sampleStatements.map((statement, i) => withFigures(statement, figures[i]));

// Caption, the column's two texts, the tooltip; the root has none.
const expectedRows = [
  [rootCaption, null, null, null],
  ['{Work}', '1.2T', `5 ${files}`, `5 ${files}\uff0c\u5171 1,234,567,893,682 ${bytes}`],
  ['{Img}', '2.5K', `2 ${files}`, `2 ${files}\uff0c\u5171 2,560 ${bytes}`],
  ['{Old}', '0', `0 ${files}`, `0 ${files}\uff0c\u5171 0 ${bytes}`],
  ['b.png', '1.0K', '2024-05-01 12:34', `1,024 ${bytes}\uff0c${modified} 2024-05-01T12:34:56+08:00`],
  ['c.png', '1.5K', '2023-12-31 23:59', `1,536 ${bytes}\uff0c${modified} 2023-12-31T23:59:59-05:00`],
  ['{Arc}', '0', `1 ${files}`, `1 ${files}\uff0c\u5171 0 ${bytes}`],
  ['{Y2020}', '0', `1 ${files}`, `1 ${files}\uff0c\u5171 0 ${bytes}`],
  ['x.txt', '0', '1999-01-02 03:04', `0 ${bytes}\uff0c${modified} 1999-01-02T03:04:05+00:00`],
  ['{Y2021}', '0', `0 ${files}`, `0 ${files}\uff0c\u5171 0 ${bytes}`],
  ['{Q1}', '0', `0 ${files}`, `0 ${files}\uff0c\u5171 0 ${bytes}`],
  ['{Tmp}', '0', `0 ${files}`, `0 ${files}\uff0c\u5171 0 ${bytes}`],
  ['a.txt', '1.2T', '2024-02-29 00:00', `1,234,567,890,123 ${bytes}\uff0c${modified} 2024-02-29T00:00:00+08:00`],
  ['z.txt', '999', '2030-10-10 10:10', `999 ${bytes}\uff0c${modified} 2030-10-10T10:10:10+05:30`],
];

// Every drawn row: caption, the column's texts, tooltip, and the boxes of
// the caption's lines and of the column's two cells.
const detailRows = (page) => page.evaluate(() => [...document.querySelectorAll('[role=treeitem]')].map((row) => {
  const caption = row.lastElementChild;
  const details = row.querySelector('.cvDetails');
  const lines = [...caption.getClientRects()];
  const cells = details ? [...details.children].map((cell) => cell.getBoundingClientRect()) : [];
  return {
    caption: caption.textContent,
    size: details ? details.children[0].textContent : null,
    when: details ? details.children[1].textContent : null,
    title: row.getAttribute('title'),
    captionRight: Math.max(...lines.map((box) => box.right)),
    sizeRight: cells.length ? cells[0].right : null,
    whenLeft: cells.length ? cells[1].left : null,
    whenRight: cells.length ? cells[1].right : null,
    top: row.getBoundingClientRect().top,
  };
}));

const treeMarkup = (page) => page.evaluate(() => document.querySelector('[role=tree]').innerHTML);

const long = 'a caption long enough to wrap onto several lines before the column of details in a narrow window.txt';

describe('details column', () => {
  const rig = useBrowserRig((root) => {
    const open = { STARTALLOPEN: 1 };
    writePage(path.join(root, 'details'), 'tree.html', detailStatements, { settings: open, extraSettings: ['USEDETAILS = 1'] });
    writePage(path.join(root, 'plain'), 'tree.html', sampleStatements, { settings: open });
    writePage(path.join(root, 'ignored'), 'tree.html', detailStatements, { settings: open });
    writePage(path.join(root, 'off'), 'tree.html', detailStatements, { settings: open, extraSettings: ['USEDETAILS = 0'] });
    writePage(path.join(root, 'closed'), 'tree.html', detailStatements, { extraSettings: ['USEDETAILS = 1', 'USESEARCH = 1'] });
    writePage(path.join(root, 'long'), 'tree.html', [
      'aux1 = insFld(level0, gFld("{Work}", "javascript:undefined", 2, 3072, "3.0K"))',
      `insDoc(aux1, gLnk("B", "${long}", "long.txt", 2048, "2.0K", "2024-05-01T12:34:56+08:00"))`,
      'insDoc(aux1, gLnk("B", "short.txt", "short.txt", 1024, "1.0K", "2024-05-01T12:34:56+08:00"))',
    ], { settings: open, extraSettings: ['USEDETAILS = 1'] });
    // Figures of a page written by hand, as markup: shown as text.
    writePage(path.join(root, 'markup'), 'tree.html', [
      'aux1 = insFld(level0, gFld("{Work}", "javascript:undefined", "<b>2</b>", 1, "\\"><img src=x onerror=alert(1)>"))',
      'insDoc(aux1, gLnk("B", "a.txt", "a.txt", 5, "<svg onload=alert(2)>", "\\"><img src=x onerror=alert(3)>"))',
    ], { settings: open, extraSettings: ['USEDETAILS = 1'] });
  });

  it('shows each file\'s size and date and each folder\'s totals, with the exact figures as the tooltip', async () => {
    const { page, context, errors } = await rig.open(0, 'details/tree.html');
    const rows = await detailRows(page);
    assert.deepEqual(rows.map((r) => [r.caption, r.size, r.when, r.title]), expectedRows);
    // The column is not part of a row's name.
    for (const name of ['b.png', '{Img}']) assert.equal(await page.getByRole('treeitem', { name, exact: true }).count(), 1, name);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('aligns the column and leaves every caption where it is without details', async () => {
    const plain = await rig.open(0, 'plain/tree.html');
    const detailed = await rig.open(0, 'details/tree.html');
    const without = await visibleRows(plain.page);
    const withDetails = await visibleRows(detailed.page);
    assert.deepEqual(withDetails.map((r) => [r.caption, r.captionLeft, r.top]), without.map((r) => [r.caption, r.captionLeft, r.top]));
    const rows = (await detailRows(detailed.page)).slice(1);
    // Sizes end at one x, dates and totals start at one x, right of every caption.
    assert.equal(new Set(rows.map((r) => r.sizeRight)).size, 1, JSON.stringify(rows.map((r) => r.sizeRight)));
    assert.equal(new Set(rows.map((r) => r.whenLeft)).size, 1);
    for (const row of rows) {
      assert.ok(row.captionRight < row.sizeRight - 40, `${row.caption} reaches ${row.captionRight}`);
      assert.ok(row.whenRight <= 1000, `${row.caption}'s column ends at ${row.whenRight}`);
    }
    await plain.context.close();
    await detailed.context.close();
  });

  it('wraps a long caption before the column in a narrow window', async () => {
    const { page, context } = await rig.open(0, 'long/tree.html', { viewport: { width: 520, height: 600 } });
    const rows = (await detailRows(page)).slice(1);
    const longRow = rows.find((r) => r.caption === long);
    assert.ok(longRow, 'the long caption is drawn');
    const heights = await page.evaluate(() => [...document.querySelectorAll('[role=treeitem]')].map((row) => row.offsetHeight));
    assert.ok(heights[2] > 44, `the long row is ${heights[2]} high`);
    for (const row of rows) assert.ok(row.captionRight <= row.sizeRight - 30, `${row.caption} reaches ${row.captionRight}, sizes end at ${row.sizeRight}`);
    assert.equal(new Set(rows.map((r) => r.sizeRight)).size, 1);
    await context.close();
  });

  it('shows figures that look like markup as text and runs nothing', async () => {
    const { page, context, dialogs, errors } = await rig.open(0, 'markup/tree.html');
    const rows = (await detailRows(page)).slice(1);
    assert.deepEqual(rows.map((r) => [r.caption, r.size, r.when, r.title]), [
      ['{Work}', '"><img src=x onerror=alert(1)>', '', `1 ${bytes}`],
      ['a.txt', '<svg onload=alert(2)>', '"><img src=x onerror=alert(3)>', `5 ${bytes}\uff0c${modified} "><img src=x onerror=alert(3)>`],
    ]);
    assert.equal(await page.locator('[role=tree] img, [role=tree] svg, [role=tree] .cvDetails b').count(), 0);
    await page.waitForTimeout(100);
    assert.deepEqual(dialogs, []);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('draws a page whose statements carry figures exactly as today without USEDETAILS', async () => {
    const plain = await rig.open(0, 'plain/tree.html');
    const expected = await treeMarkup(plain.page);
    for (const folder of ['ignored', 'off']) {
      const other = await rig.open(0, `${folder}/tree.html`);
      assert.equal(await treeMarkup(other.page), expected, folder);
      assert.deepEqual(other.errors, []);
      await other.context.close();
    }
    await plain.context.close();
  });

  it('draws the figures of rows opened later, and search leaves them as they are', async () => {
    const { page, context } = await rig.open(1, 'closed/tree.html');
    await page.getByRole('combobox').fill('c.png');
    await page.keyboard.press('Enter');
    const rows = await detailRows(page);
    const found = rows.find((r) => r.caption === 'c.png');
    assert.deepEqual([found.size, found.when, found.title], expectedRows[5].slice(1));
    assert.deepEqual(rows.find((r) => r.caption === '{Img}').size, '2.5K');
    await context.close();
  });
});

describe('a page with its own title', () => {
  const title = 'My <files> & "Co"';
  const rig = useBrowserRig((root) => {
    writePage(path.join(root, 'titled'), 'tree.html', sampleStatements, {
      root: 'level0 = gFld("<b>My &lt;files&gt; &amp; &quot;Co&quot;</b>", "javascript:undefined")',
      extraSettings: ['USESEARCH = 1', 'USEDETAILS = 1'],
    });
  });

  it('shows the title as the root\'s bold caption and names the tree by it', async () => {
    const { page, context, dialogs } = await rig.open(0, 'titled/tree.html');
    const root = await page.evaluate(() => {
      const caption = document.getElementById('cvC0');
      return [caption.textContent, Number(getComputedStyle(caption.querySelector('b') || caption).fontWeight)];
    });
    assert.equal(root[0], title);
    assert.ok(root[1] >= 700, `font weight ${root[1]}`);
    assert.equal(await page.getByRole('tree', { name: title, exact: true }).count(), 1);
    // The search finds what is below the root, not the root itself.
    await page.getByRole('combobox').fill('files');
    assert.equal(await page.locator('[role=option]').count(), 0);
    assert.deepEqual(dialogs, []);
    await context.close();
  });
});
