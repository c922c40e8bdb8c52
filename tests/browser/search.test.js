// The search field (USESEARCH = 1): what it finds and how it marks it,
// names in other scripts and names that look like markup, revealing a
// result in the tree, the keys of the field and of the page, and a list far
// longer than what it draws.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { writePage, useBrowserRig, transportNames } = require('./page.js');
const { rootCaption, sampleStatements } = require('./fixtures.js');
const { visibleRows, painted, reloadUntil } = require('./tree-view.js');
const { typeKeys } = require('./typing.js');

const searchSettings = { extraSettings: ['USESEARCH = 1'] };

// Captions as the program writes them: HTML-escaped, and characters that
// Big5 cannot carry (accented letters, U+1D4B3) as numeric references.
const statements = [
  'aux1 = insFld(level0, gFld("{Work}", "javascript:undefined"))',
  'aux2 = insFld(aux1, gFld("{\u6587\u4ef6}", "javascript:undefined"))',
  'aux3 = insFld(aux2, gFld("{\u5831\u544a\u8349\u7a3f}", "javascript:undefined"))',
  'insDoc(aux3, gLnk("B", "\u7b2c\u4e8c\u7248\u5831\u544a.doc", "draft.doc"))',
  'insDoc(aux2, gLnk("B", "\u5e74\u5ea6\u5831\u544a.txt", "report.txt"))',
  'aux2 = insFld(aux1, gFld("{Caf&#233;}", "javascript:undefined"))',
  'insDoc(aux2, gLnk("B", "CAF&#201; menu.txt", "menu.txt"))',
  'insDoc(aux2, gLnk("B", "na&#239;ve.txt", "naive.txt"))',
  'insDoc(aux2, gLnk("B", "&#119987;.txt", "x.txt"))',
  'aux2 = insFld(aux1, gFld("{&quot;&gt;&lt;img src=x onerror=alert(1)&gt;}", "javascript:undefined"))',
  'insDoc(aux2, gLnk("B", "&lt;script&gt;alert(2)&lt;/script&gt;.txt", "s.txt"))',
  'insDoc(aux1, gLnk("B", "a&amp;b.txt", "ab.txt"))',
  'insDoc(aux1, gLnk("B", "Stra&#223;e.TXT", "strasse.txt"))',
  'insDoc(aux1, gLnk("B", "&#304;stanbul.txt", "istanbul.txt"))',
  'insDoc(aux1, gLnk("B", "\u039f\u0394\u039f\u03a3.txt", "odos.txt"))',
];

const hostileFolder = '"><img src=x onerror=alert(1)>';
const hostileDocument = '<script>alert(2)</script>.txt';

// Query, then each result in order: caption, folders above it, marked part.
const queries = [
  ['\u5831\u544a', [
    ['{\u5831\u544a\u8349\u7a3f}', 'Work/\u6587\u4ef6', '\u5831\u544a'],
    ['\u7b2c\u4e8c\u7248\u5831\u544a.doc', 'Work/\u6587\u4ef6/\u5831\u544a\u8349\u7a3f', '\u5831\u544a'],
    ['\u5e74\u5ea6\u5831\u544a.txt', 'Work/\u6587\u4ef6', '\u5831\u544a'],
  ]],
  ['caf\u00e9', [['{Caf\u00e9}', 'Work', 'Caf\u00e9'], ['CAF\u00c9 menu.txt', 'Work/Caf\u00e9', 'CAF\u00c9']]],
  ['CAF\u00c9 M', [['CAF\u00c9 menu.txt', 'Work/Caf\u00e9', 'CAF\u00c9 m']]],
  // Case folds, accents stay.
  ['cafe', []],
  ['NA\u00cfVE', [['na\u00efve.txt', 'Work/Caf\u00e9', 'na\u00efve']]],
  // "?" is one character, a whole code point: U+1D4B3 is two code units.
  ['?.txt', [
    ['\u5e74\u5ea6\u5831\u544a.txt', 'Work/\u6587\u4ef6', '\u544a.txt'],
    ['CAF\u00c9 menu.txt', 'Work/Caf\u00e9', 'u.txt'],
    ['na\u00efve.txt', 'Work/Caf\u00e9', 'e.txt'],
    ['\ud835\udcb3.txt', 'Work/Caf\u00e9', '\ud835\udcb3.txt'],
    [hostileDocument, `Work/${hostileFolder}`, '>.txt'],
    ['a&b.txt', 'Work', 'b.txt'],
    ['Stra\u00dfe.TXT', 'Work', 'e.TXT'],
    ['\u0130stanbul.txt', 'Work', 'l.txt'],
    ['\u039f\u0394\u039f\u03a3.txt', 'Work', '\u03a3.txt'],
  ]],
  ['??.txt', [
    ['\u5e74\u5ea6\u5831\u544a.txt', 'Work/\u6587\u4ef6', '\u5831\u544a.txt'],
    ['CAF\u00c9 menu.txt', 'Work/Caf\u00e9', 'nu.txt'],
    ['na\u00efve.txt', 'Work/Caf\u00e9', 've.txt'],
    [hostileDocument, `Work/${hostileFolder}`, 't>.txt'],
    ['a&b.txt', 'Work', '&b.txt'],
    ['Stra\u00dfe.TXT', 'Work', '\u00dfe.TXT'],
    ['\u0130stanbul.txt', 'Work', 'ul.txt'],
    ['\u039f\u0394\u039f\u03a3.txt', 'Work', '\u039f\u03a3.txt'],
  ]],
  ['\ud835\udcb3', [['\ud835\udcb3.txt', 'Work/Caf\u00e9', '\ud835\udcb3']]],
  ['stra*.t?t', [['Stra\u00dfe.TXT', 'Work', 'Stra\u00dfe.TXT']]],
  ['*ss*', []],
  // Folded, "I" with a dot above is two characters: the mark takes it whole.
  ['\u0130ST', [['\u0130stanbul.txt', 'Work', '\u0130st']]],
  ['stanbul', [['\u0130stanbul.txt', 'Work', 'stanbul']]],
  // A query that ends in a capital sigma finds it inside a word.
  ['\u039f\u0394\u039f\u03a3', [['\u039f\u0394\u039f\u03a3.txt', 'Work', '\u039f\u0394\u039f\u03a3']]],
  ['\u03bf\u03c2.', [['\u039f\u0394\u039f\u03a3.txt', 'Work', '\u039f\u03a3.']]],
  // The shown text, not the page's markup.
  ['a&b', [['a&b.txt', 'Work', 'a&b']]],
  ['&amp', []],
  ['#233', []],
  ['<img', [[`{${hostileFolder}}`, 'Work', '<img']]],
  ['<script>', [[hostileDocument, `Work/${hostileFolder}`, '<script>']]],
  ['"><', [[`{${hostileFolder}}`, 'Work', '"><']]],
];

const noMatch = '\u6c92\u6709\u7b26\u5408\u7684\u9805\u76ee';
const found = (count) => `${count} \u9805\u7b26\u5408`;

// The results drawn in the list, in order: caption, folders, marked part.
const results = (page) => page.evaluate(() => [...document.querySelectorAll('[role=listbox] [role=option]')]
  .sort((a, b) => Number(a.getAttribute('aria-posinset')) - Number(b.getAttribute('aria-posinset')))
  .map((option) => {
    const mark = option.querySelector('mark');
    return [option.firstChild.textContent, option.lastChild.textContent, mark ? mark.textContent : null];
  }));

const field = (page) => page.getByRole('combobox', { name: '\u641c\u5c0b', exact: true });

const state = (page) => page.evaluate(() => {
  const input = document.querySelector('[role=search] [role=combobox]');
  const list = document.getElementById(input.getAttribute('aria-controls'));
  return {
    value: input.value,
    expanded: input.getAttribute('aria-expanded'),
    listShown: list.getClientRects().length > 0,
    status: document.querySelector('[role=search] [role=status]').textContent,
    active: input.getAttribute('aria-activedescendant'),
    selected: [...list.querySelectorAll('[aria-selected=true]')].map((o) => o.firstChild.textContent),
    focused: document.activeElement === input,
  };
});

// The focused row of the tree: caption, whether it is inside the window and
// below the search bar, whether its caption is highlighted.
const focusedRow = (page) => page.evaluate(() => {
  const row = document.activeElement;
  if (row.getAttribute('role') !== 'treeitem') return null;
  const caption = row.lastElementChild;
  const box = row.getBoundingClientRect();
  const bar = document.querySelector('[role=search]').getBoundingClientRect();
  return {
    caption: caption.textContent,
    inView: box.top >= bar.bottom && box.top + 22 <= innerHeight,
    highlight: getComputedStyle(caption).backgroundColor,
  };
});

const highlighted = 'rgb(192, 210, 236)';

// The folders whose rows show as open, in order.
const openFolders = async (page) => (await visibleRows(page)).filter((r) => r.expanded === 'true').map((r) => r.caption);

describe('search', () => {
  const rig = useBrowserRig((root) => {
    writePage(path.join(root, 'names'), 'tree.html', statements, searchSettings);
    writePage(path.join(root, 'plain'), 'tree.html', sampleStatements);
    writePage(path.join(root, 'off'), 'tree.html', sampleStatements, { extraSettings: ['USESEARCH = 0'] });
    const many = ['aux1 = insFld(level0, gFld("{Many}", "javascript:undefined"))',
      'aux2 = insFld(aux1, gFld("{Inner}", "javascript:undefined"))'];
    for (let i = 1; i <= 20000; i++) many.push(`insDoc(aux2, gLnk("B", "doc${String(i).padStart(5, '0')}", "doc${i}.txt"))`);
    writePage(path.join(root, 'many'), 'tree.html', many, searchSettings);
  });

  for (const transport of [0, 1]) {
    it(`finds names in closed folders by their shown text, and marks the match (${transportNames[transport]})`, async () => {
      const { page, context, dialogs, errors } = await rig.open(transport, 'names/tree.html');
      // Every folder but the root is closed.
      assert.deepEqual((await visibleRows(page)).map((r) => r.caption).slice(1), ['{Work}']);
      for (const [query, expected] of queries) {
        await field(page).fill(query);
        assert.deepEqual(await results(page), expected, query);
        const { status, expanded, listShown } = await state(page);
        assert.equal(status, expected.length ? found(expected.length) : noMatch, query);
        assert.equal(expanded, String(expected.length > 0), query);
        assert.equal(listShown, expected.length > 0, query);
      }
      // Names are text in the list: nothing of them became an element or ran.
      await field(page).fill('<');
      assert.equal((await results(page)).length, 2);
      assert.equal(await page.locator('[role=search] img, [role=search] script, [role=search] svg').count(), 0);
      await page.waitForTimeout(100);
      assert.deepEqual(dialogs, []);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('has a labelled field above the tree that controls a list of options', async () => {
    const { page, context } = await rig.open(0, 'names/tree.html');
    assert.equal(await field(page).count(), 1);
    assert.equal(await page.getByRole('search').count(), 1);
    const [fieldBottom, treeTop] = await page.evaluate(() => [
      document.querySelector('[role=search] input').getBoundingClientRect().bottom,
      document.querySelector('[role=tree]').getBoundingClientRect().top,
    ]);
    assert.ok(fieldBottom <= treeTop, `field ends at ${fieldBottom}, tree starts at ${treeTop}`);
    await field(page).fill('txt');
    const listbox = page.getByRole('listbox', { name: '\u641c\u5c0b\u7d50\u679c' });
    assert.equal(await listbox.count(), 1);
    assert.equal(await field(page).getAttribute('aria-controls'), await listbox.getAttribute('id'));
    assert.equal(await listbox.getByRole('option').count(), 9);
    assert.equal(await page.getByRole('option', { name: /^na\u00efve\.txt/ }).count(), 1);
    await context.close();
  });

  it('draws no search field without USESEARCH or with USESEARCH = 0', async () => {
    for (const folder of ['plain', 'off']) {
      const { page, context } = await rig.open(0, `${folder}/tree.html`);
      assert.equal(await page.locator('[role=search], input, [role=combobox], [role=listbox]').count(), 0, folder);
      // "/" does nothing either.
      await page.keyboard.press('/');
      assert.equal(await page.evaluate(() => document.activeElement === document.body), true, folder);
      await context.close();
    }
  });

  it('reveals the chosen result with Enter: its folders open, in view, highlighted, focused', async () => {
    const { page, context, errors } = await rig.open(0, 'names/tree.html');
    await field(page).fill('\u7b2c\u4e8c');
    await page.keyboard.press('Enter');
    assert.deepEqual(await openFolders(page), [rootCaption, '{Work}', '{\u6587\u4ef6}', '{\u5831\u544a\u8349\u7a3f}']);
    assert.deepEqual(await focusedRow(page), { caption: '\u7b2c\u4e8c\u7248\u5831\u544a.doc', inView: true, highlight: highlighted });
    const after = await state(page);
    assert.equal(after.expanded, 'false');
    assert.equal(after.listShown, false);
    assert.equal(after.value, '\u7b2c\u4e8c');
    // A folder is revealed closed; the highlight moves to it.
    await field(page).fill('caf\u00e9');
    await page.keyboard.press('Enter');
    assert.deepEqual(await focusedRow(page), { caption: '{Caf\u00e9}', inView: true, highlight: highlighted });
    assert.equal(await page.getByRole('treeitem', { name: '{Caf\u00e9}', exact: true }).getAttribute('aria-expanded'), 'false');
    assert.equal(await page.evaluate(() => document.querySelectorAll('[role=tree] .cvHighlight').length), 1);
    // The open folders are remembered as if opened by hand.
    const remembered = [rootCaption, '{Work}', '{\u6587\u4ef6}', '{\u5831\u544a\u8349\u7a3f}'];
    assert.deepEqual(await reloadUntil(page, openFolders, remembered), remembered);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('reveals a result that is clicked, and its row takes the keys of the tree', async () => {
    const { page, context } = await rig.open(1, 'names/tree.html');
    await field(page).fill('.txt');
    await page.getByRole('option', { name: /^na\u00efve\.txt/ }).click();
    assert.deepEqual(await openFolders(page), [rootCaption, '{Work}', '{Caf\u00e9}']);
    assert.deepEqual(await focusedRow(page), { caption: 'na\u00efve.txt', inView: true, highlight: highlighted });
    await page.keyboard.press('ArrowUp');
    assert.deepEqual((await focusedRow(page)).caption, 'CAF\u00c9 menu.txt');
    // Back in the field, the results of its query show again.
    await field(page).focus();
    assert.equal((await state(page)).listShown, true);
    assert.equal((await results(page)).length, 9);
    await context.close();
  });

  it('moves through the results with the arrow keys and reveals the active one', async () => {
    const { page, context } = await rig.open(0, 'names/tree.html');
    await field(page).fill('\u5831\u544a');
    assert.equal((await state(page)).active, null);
    const steps = [
      ['ArrowDown', '{\u5831\u544a\u8349\u7a3f}'],
      ['ArrowDown', '\u7b2c\u4e8c\u7248\u5831\u544a.doc'],
      ['ArrowDown', '\u5e74\u5ea6\u5831\u544a.txt'],
      ['ArrowDown', '\u5e74\u5ea6\u5831\u544a.txt'],
      ['ArrowUp', '\u7b2c\u4e8c\u7248\u5831\u544a.doc'],
    ];
    for (const [key, caption] of steps) {
      await page.keyboard.press(key);
      const now = await state(page);
      assert.deepEqual(now.selected, [caption], key);
      assert.equal(await page.evaluate((id) => document.getElementById(id).firstChild.textContent, now.active), caption);
      assert.equal(now.focused, true);
    }
    await page.keyboard.press('Enter');
    assert.equal((await focusedRow(page)).caption, '\u7b2c\u4e8c\u7248\u5831\u544a.doc');
    // Up from no active result goes to the last one.
    await field(page).fill('caf');
    await page.keyboard.press('ArrowUp');
    assert.deepEqual((await state(page)).selected, ['CAF\u00c9 menu.txt']);
    await context.close();
  });

  it('goes to the field with "/" from anywhere but the field, and Esc clears it', async () => {
    const { page, context } = await rig.open(0, 'names/tree.html');
    await page.keyboard.press('/');
    assert.equal((await state(page)).focused, true);
    assert.equal((await state(page)).value, '');
    // In the field "/" is typed.
    await page.keyboard.type('a/b');
    assert.equal((await state(page)).value, 'a/b');
    assert.equal((await state(page)).status, noMatch);
    await page.keyboard.press('Escape');
    assert.deepEqual(await state(page), { value: '', expanded: 'false', listShown: false, status: '', active: null, selected: [], focused: true });
    // From a row of the tree.
    await page.keyboard.type('menu');
    await page.keyboard.press('Enter');
    assert.equal((await focusedRow(page)).caption, 'CAF\u00c9 menu.txt');
    await page.keyboard.press('/');
    const back = await state(page);
    assert.equal(back.focused, true);
    assert.equal(back.value, 'menu');
    assert.equal(back.listShown, true);
    // Typing replaces the query, which "/" selected.
    await page.keyboard.type('\u6587');
    assert.equal((await state(page)).value, '\u6587');
    assert.deepEqual(await results(page), [['{\u6587\u4ef6}', 'Work', '\u6587']]);
    await page.keyboard.press('Escape');
    assert.equal((await state(page)).value, '');
    // A click elsewhere closes the list, and the field keeps its query.
    await page.keyboard.type('txt');
    await page.mouse.click(900, 650);
    assert.equal((await state(page)).listShown, false);
    assert.equal((await state(page)).value, 'txt');
    await context.close();
  });

  it('announces the count once a while after the last key, in a region apart from the count shown', async () => {
    const { page, context, errors } = await rig.open(0, 'many/tree.html');
    const region = page.locator('[role=search] [aria-live=polite]');
    assert.equal(await region.count(), 1);
    assert.equal(await page.locator('[role=search] [role=status]').getAttribute('aria-live'), 'off');
    // Seen by no one: a box of a pixel that shows nothing of its text.
    const box = await region.boundingBox();
    assert.ok(box === null || (box.width <= 1 && box.height <= 1), JSON.stringify(box));
    for (const [query, count] of [['doc1999', '10'], ['doc0', '9,999'], ['zz', null]]) {
      const got = await typeKeys(page, query);
      const final = count ? found(count) : noMatch;
      assert.equal(got.status, final, query);
      // The count shown changed with each key; the region spoke once, the
      // final count, no sooner than half a second after the last key.
      assert.ok(got.shown.length >= query.length, `${query}: shown ${JSON.stringify(got.shown)}`);
      assert.deepEqual(got.said.map(([, text]) => text), [final], query);
      assert.ok(got.said[0][0] >= 495, `${query}: said after ${got.said[0][0]} ms`);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('counts every result, draws only those near the list\'s view and reveals one far down', async () => {
    const { page, context, errors } = await rig.open(0, 'many/tree.html');
    await field(page).fill('doc');
    const status = await state(page);
    assert.equal(status.status, '20,000 \u9805\u7b26\u5408\uff0c\u5217\u51fa\u524d 10,000 \u9805');
    const drawn = await page.locator('[role=option]').count();
    assert.ok(drawn > 10 && drawn < 40, `${drawn} options in the page`);
    assert.equal(await page.locator('[role=option]').first().getAttribute('aria-setsize'), '10000');
    // The last kept result, from Up.
    await page.keyboard.press('ArrowUp');
    assert.deepEqual((await state(page)).selected, ['doc10000']);
    const inList = await page.evaluate(() => {
      const list = document.querySelector('[role=listbox]').getBoundingClientRect();
      const option = document.querySelector('[role=option][aria-selected=true]').getBoundingClientRect();
      return option.top >= list.top && option.bottom <= list.bottom;
    });
    assert.equal(inList, true);
    assert.ok(await page.locator('[role=option]').count() < 40);
    // Scrolling the list draws the results that come into its view.
    await page.evaluate(() => { document.querySelector('[role=listbox]').scrollTop = 36 * 5000; });
    await painted(page);
    const middle = await page.evaluate(() => {
      const list = document.querySelector('[role=listbox]').getBoundingClientRect();
      const y = list.top + 18;
      return document.elementFromPoint(list.left + 40, y).closest('[role=option]').firstChild.textContent;
    });
    assert.equal(middle, 'doc05001');
    await page.keyboard.press('Enter');
    assert.deepEqual(await focusedRow(page), { caption: 'doc10000', inView: true, highlight: highlighted });
    assert.ok(await page.locator('[role=treeitem]').count() < 200);
    // Rows that the arrow keys reach stay below the bar, which keeps to the
    // top of the window.
    for (let i = 1; i <= 25; i++) {
      await page.keyboard.press('ArrowUp');
      assert.deepEqual(await focusedRow(page), { caption: `doc${String(10000 - i).padStart(5, "0")}`, inView: true, highlight: 'rgba(0, 0, 0, 0)' }, `up ${i}`);
    }
    assert.ok(await page.evaluate(() => document.querySelector('[role=search]').getBoundingClientRect().top) === 0);
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowUp');
    assert.equal((await focusedRow(page)).caption, 'doc19999');
    await page.keyboard.press('ArrowDown');
    // Its folder, far above in the tree, is open.
    await page.keyboard.press('ArrowLeft');
    assert.deepEqual(await page.evaluate(() => [document.activeElement.textContent, document.activeElement.getAttribute('aria-expanded')]),
      ['{Inner}', 'true']);
    // The narrower query finds one.
    await field(page).fill('doc1999?');
    assert.deepEqual(await results(page), [['doc19990', 'Many/Inner', 'doc19990'], ...Array.from({ length: 9 }, (_, i) =>
      [`doc1999${i + 1}`, 'Many/Inner', `doc1999${i + 1}`])]);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
