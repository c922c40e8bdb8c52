// The page for every reader: axe-core finds no violation of WCAG 2.2 A and
// AA on the one page and the split page, opened and searched; the page
// names its language, its landmarks and its heading; a folder's row is the
// tree item, a file's row keeps its link; a row the search reveals shows
// its focus. In Chromium, or in Firefox with CORVASEL_BROWSER=firefox.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { writePage, useBrowserRig } = require('./page.js');
const { waitUntil } = require('./tree-view.js');
const { enterQuery } = require('./typing.js');
const { readerStatements, readerFiles } = require('./readers-fixture.js');

const program = process.env.CORVASEL_PROGRAM;
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const wcag = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa'];

// The violations axe-core finds in the page as it stands: rule, impact and
// the first few elements. target-size (24 px) is for a coarse pointer; a
// desktop keeps its 22 px rows.
async function violations(page, { coarse = false } = {}) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ content: axeSource });
  return page.evaluate(async ([tags, desktop]) => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: tags },
      rules: desktop ? { 'target-size': { enabled: false } } : {},
    });
    return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
  }, [wcag, !coarse]);
}

// Types a query into the search field, waits for its results and makes the
// first one active, as a reader with the arrow keys does.
async function search(page, query) {
  await enterQuery(page, query);
  await waitUntil(page, () => document.querySelectorAll('[role=option]').length > 0 && !/\u8f09\u5165\u4e2d/.test(document.querySelector('[role=search] [role=status]').textContent));
  await page.keyboard.press('ArrowDown');
}

// Opens the folders of these captions from the keyboard: down the rows from
// the first to the folder's, then Enter.
async function openFolders(page, names) {
  await page.evaluate(() => document.querySelector('[role=treeitem][tabindex="0"]').focus());
  const focusedCaption = () => page.evaluate(() => document.activeElement.lastElementChild.textContent);
  for (const name of names) {
    await page.keyboard.press('Home');
    for (let steps = 0; (await focusedCaption()) !== name; steps++) {
      if (steps > 50) throw new Error(`no row "${name}" below`);
      await page.keyboard.press('ArrowDown');
    }
    await page.keyboard.press('Enter');
    await waitUntil(page, () => document.activeElement.getAttribute('aria-expanded') === 'true');
  }
}

describe('the page for every reader', () => {
  const rig = useBrowserRig((root) => {
    const folder = path.join(root, 'one');
    writePage(folder, 'tree.html', readerStatements, { extraSettings: ['USESEARCH = 1', 'USEDETAILS = 1'] });
    for (const file of readerFiles) fs.writeFileSync(path.join(folder, file), 'contents\n');
    if (program) {
      const tree = path.join(root, 'tree');
      for (const [name, count] of [['aside', 3], ['big', 700]]) {
        fs.mkdirSync(path.join(tree, name), { recursive: true });
        for (let i = 0; i < count; i++) fs.writeFileSync(path.join(tree, name, `${name}${i}.txt`), String(i));
      }
      fs.mkdirSync(path.join(tree, 'deep', 'a'), { recursive: true });
      fs.writeFileSync(path.join(tree, 'deep', 'a', 'deep.txt'), 'deep');
      fs.mkdirSync(path.join(root, 'out'));
      execFileSync(program, ['convert', '--quiet', '--details', '--search', '-r', '--split', tree, 'out/index'], {
        cwd: root, stdio: 'pipe', env: { ...process.env, CORVASEL_PART_ENTRIES: '300' },
      });
    }
  });

  it('names its language, landmarks and heading; a folder is announced as its row, a file keeps its link', async () => {
    const { page, context, errors } = await rig.open(0, 'one/tree.html');
    const shown = await page.evaluate(() => {
      const main = document.querySelector('main');
      const search = document.querySelector('[role=search]');
      const heading = document.querySelector('h1');
      const work = document.getElementById('cvI1');
      const caption = work.lastElementChild;
      return {
        lang: document.documentElement.lang,
        inMain: !!main && main.contains(document.querySelector('[role=tree]')) && main.contains(search),
        searchField: search.contains(document.querySelector('input[role=combobox]')),
        heading: [heading.textContent, heading.getBoundingClientRect().width <= 1],
        viewport: document.querySelector('meta[name=viewport]').getAttribute('content'),
        folder: [caption.tagName, caption.textContent, caption.hasAttribute('href'), caption.hasAttribute('tabindex')],
      };
    });
    assert.deepEqual(shown, {
      lang: 'zh-TW',
      inMain: true,
      searchField: true,
      heading: [await page.title(), true],
      viewport: 'width=device-width, initial-scale=1',
      folder: ['A', '{Work}', false, false],
    });
    // Seen as assistive technology sees it: a tree item that expands, named
    // by its caption, and a document's link inside its row.
    if (page.getByRole) {
      assert.equal(await page.getByRole('treeitem', { name: '{Work}', exact: true, expanded: false }).count(), 1);
      assert.equal(await page.getByRole('link', { name: '{Work}' }).count(), 0);
      await openFolders(page, ['{Work}']);
      assert.equal(await page.getByRole('treeitem', { name: 'z.txt', exact: true }).getByRole('link', { name: 'z.txt' }).count(), 1);
      assert.equal(await page.getByRole('main').getByRole('heading', { level: 1 }).count(), 1);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('has no WCAG 2.2 A or AA violation on the one page, closed, opened and searched', async () => {
    const { page, context, errors } = await rig.open(0, 'one/tree.html');
    assert.deepEqual(await violations(page), [], 'closed');
    await openFolders(page, ['{Work}', '{Img}']);
    assert.deepEqual(await violations(page), [], 'opened');
    await search(page, 'b');
    assert.deepEqual(await violations(page), [], 'searched');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('has no WCAG 2.2 A or AA violation on the split page, closed, opened and searched', { skip: program ? false : 'CORVASEL_PROGRAM names no program (ctest sets it)' }, async () => {
    const { page, context, errors } = await rig.open(1, 'out/index.html');
    assert.deepEqual(await violations(page), [], 'closed');
    await openFolders(page, ['{tree}', '{aside}', '{deep}', '{big}']);
    assert.deepEqual(await violations(page), [], 'opened');
    await search(page, 'deep');
    assert.deepEqual(await violations(page), [], 'searched');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('shows the focus of a row that the search reveals', async () => {
    const { page, context } = await rig.open(0, 'one/tree.html');
    await search(page, 'c.png');
    await page.keyboard.press('Enter');
    await waitUntil(page, () => document.activeElement.getAttribute('role') === 'treeitem');
    const outline = () => page.evaluate(() => {
      const caption = document.activeElement.lastElementChild;
      return [caption.textContent, getComputedStyle(caption).outlineStyle];
    });
    assert.deepEqual(await outline(), ['c.png', 'dotted']);
    await page.keyboard.press('ArrowUp');
    assert.deepEqual(await outline(), ['b.png', 'dotted']);
    await context.close();
  });
});
