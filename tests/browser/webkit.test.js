// The page's main paths in WebKit (MiniBrowser through webkit2gtk-driver):
// it draws the tree, a click on a glyph opens a folder, the keyboard moves,
// opens and closes with a visible focus mark, a row that the search reveals
// shows its focus, the open folders come back after a reload, and a split
// page loads a folder's part, and says that it has been updated once later
// runs removed its parts; no script error on the way.
'use strict';

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { execFileSync } = require('node:child_process');
const { writeSamplePage, writePage, temporaryFolder, serve } = require('./page.js');
const { rootCaption } = require('./fixtures.js');
const { readerStatements } = require('./readers-fixture.js');
const { launchWebKit, openWebKitSession } = require('./webkit.js');

const program = process.env.CORVASEL_PROGRAM;

// Waits until fn(...args) holds in the page.
async function until(session, fn, ...args) {
  for (const end = Date.now() + 30000; !(await session.evaluate(fn, ...args));) {
    if (Date.now() > end) throw new Error(`waited for ${fn}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Script errors from here on, and what the focused row shows.
const watchErrors = () => {
  window.seenErrors = [];
  window.addEventListener('error', (event) => window.seenErrors.push(String(event.message)));
};
const focusedRow = () => {
  const row = document.activeElement;
  return [row.getAttribute('role'), row.lastElementChild ? row.lastElementChild.textContent : '', row.getAttribute('aria-expanded'),
    row.lastElementChild ? getComputedStyle(row.lastElementChild).outlineStyle : ''];
};
const openCaptions = () => [...document.querySelectorAll('[role=treeitem]')].map((row) => row.lastElementChild.textContent);

describe('the page in WebKit', () => {
  let root;
  let server;
  let browser;
  before(async () => {
    root = temporaryFolder();
    writeSamplePage(path.join(root, 'sample'));
    writePage(path.join(root, 'readers'), 'tree.html', readerStatements, { extraSettings: ['USESEARCH = 1', 'USEDETAILS = 1'] });
    if (program) {
      fs.mkdirSync(path.join(root, 'tree', 'deep'), { recursive: true });
      fs.writeFileSync(path.join(root, 'tree', 'deep', 'deep.txt'), 'deep');
      fs.mkdirSync(path.join(root, 'out'));
      execFileSync(program, ['convert', '--quiet', '--search', '-r', '--split', path.join(root, 'tree'), 'out/index'], { cwd: root, stdio: 'pipe' });
    }
    server = await serve(root);
    browser = await launchWebKit();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    if (root) fs.rmSync(root, { recursive: true, force: true });
  });

  it('draws the tree, opens with a click, and moves, opens and closes from the keyboard with a focus mark', async () => {
    const page = await openWebKitSession(browser, pathToFileURL(path.join(root, 'sample', 'tree.html')).href);
    try {
      await page.evaluate(watchErrors);
      assert.deepEqual(await page.evaluate(openCaptions), [rootCaption, '{Work}']);
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'zh-TW');
      await page.click('#cvI1 .cvKnot');
      assert.deepEqual(await page.evaluate(openCaptions), [rootCaption, '{Work}', '{Img}', '{Arc}', '{Tmp}', 'a.txt', 'z.txt']);
      await page.evaluate(() => document.getElementById('cvI0').focus());
      for (const [key, expected] of [['ArrowDown', '{Work}', 'true'], ['Enter', '{Work}', 'false'], [' ', '{Work}', 'true'], ['ArrowDown', '{Img}', 'false'], [' ', '{Img}', 'true']]
        .map(([k, caption, expanded]) => [k, ['treeitem', caption, expanded, 'dotted']])) {
        await page.press(key);
        assert.deepEqual(await page.evaluate(focusedRow), expected, `after ${JSON.stringify(key)}`);
      }
      assert.equal(await page.evaluate(() => window.scrollY), 0);
      // The open folders come back after a reload.
      const opened = await page.evaluate(openCaptions);
      for (let tries = 0; tries < 5; tries++) {
        await page.reload();
        if (JSON.stringify(await page.evaluate(openCaptions)) === JSON.stringify(opened)) break;
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
      assert.deepEqual(await page.evaluate(openCaptions), opened);
      assert.deepEqual(await page.evaluate(() => window.seenErrors || []), []);
    } finally {
      await page.close();
    }
  });

  it('shows the focus of a row that the search reveals', async () => {
    const page = await openWebKitSession(browser, `${server.origin}/readers/tree.html`);
    try {
      await page.evaluate(watchErrors);
      await page.evaluate(() => {
        const field = document.getElementById('cvFind');
        field.focus();
        field.value = 'c.png';
        field.dispatchEvent(new Event('input', { bubbles: true }));
      });
      await until(page, () => document.querySelectorAll('[role=option]').length === 1);
      // Chosen with the mouse: WebKit itself marks no row focused after a click.
      await page.click('[role=option]');
      await until(page, () => document.activeElement.getAttribute('role') === 'treeitem');
      assert.deepEqual(await page.evaluate(focusedRow), ['treeitem', 'c.png', null, 'dotted']);
      assert.deepEqual(await page.evaluate(() => window.seenErrors), []);
    } finally {
      await page.close();
    }
  });

  it('loads a folder\'s part on a split page', { skip: program ? false : 'CORVASEL_PROGRAM names no program (ctest sets it)' }, async () => {
    const page = await openWebKitSession(browser, `${server.origin}/out/index.html`);
    try {
      await page.evaluate(watchErrors);
      await page.click('#cvI1 .cvKnot');
      await until(page, () => [...document.querySelectorAll('[role=treeitem]')].some((row) => row.lastElementChild.textContent === '{deep}'));
      const deep = await page.evaluate(() => [...document.querySelectorAll('[role=treeitem]')].find((row) => row.lastElementChild.textContent === '{deep}').id);
      await page.click(`#${deep} .cvKnot`);
      await until(page, () => [...document.querySelectorAll('[role=treeitem]')].some((row) => row.lastElementChild.textContent === 'deep.txt'));
      assert.deepEqual(await page.evaluate(() => window.seenErrors), []);
    } finally {
      await page.close();
    }
  });

  it('says that a split page has been updated once later runs removed its parts, and reloads it (file://)',
    { skip: program ? false : 'CORVASEL_PROGRAM names no program (ctest sets it)' }, async () => {
      const run = () => execFileSync(program, ['convert', '--quiet', '--split', path.join(root, 'tree'), 'later/index'], { cwd: root, stdio: 'pipe' });
      fs.mkdirSync(path.join(root, 'later'));
      run();
      const page = await openWebKitSession(browser, pathToFileURL(path.join(root, 'later', 'index.html')).href);
      const rowOf = (caption) => [...document.querySelectorAll('[role=treeitem]')].find((row) => row.lastElementChild.textContent === caption)?.id;
      try {
        await page.evaluate(watchErrors);
        await page.click('#cvI1 .cvKnot');
        await until(page, rowOf, '{deep}');
        run();
        run();
        const deep = await page.evaluate(rowOf, '{deep}');
        await page.click(`#${deep} .cvKnot`);
        await until(page, (id) => !!document.querySelector(`#${id} [role=alert]`), deep);
        assert.equal(await page.evaluate((id) => document.querySelector(`#${id} [role=alert]`).textContent, deep),
          '\u6b64\u9801\u5df2\u66f4\u65b0\uff0c\u8acb\u91cd\u65b0\u8f09\u5165');
        assert.deepEqual(await page.evaluate(() => window.seenErrors), []);
        await page.evaluate(() => { window.beforeReload = true; });
        await page.click(`#${deep} [role=alert] button`);
        await until(page, () => window.beforeReload === undefined && document.readyState === 'complete');
        await until(page, rowOf, '{deep}');
        const again = await page.evaluate(rowOf, '{deep}');
        await page.click(`#${again} .cvKnot`);
        await until(page, rowOf, 'deep.txt');
      } finally {
        await page.close();
      }
    });
});
