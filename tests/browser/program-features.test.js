// The search field, the details column and the title on pages that the
// program itself writes with --search, --details and --title, for a real
// folder of Chinese, accented and hostile names with known sizes and
// times. The program is named by CORVASEL_PROGRAM, which ctest sets.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { useBrowserRig } = require('./page.js');
const { visibleRows, clickConnector } = require('./tree-view.js');

const program = process.env.CORVASEL_PROGRAM;
const options = program ? execFileSync(program, ['convert', '--help'], { encoding: 'utf8' }) : '';
const skip = !program ? 'CORVASEL_PROGRAM names no program (ctest sets it)'
  : !/--search/.test(options) || !/--details/.test(options) || !/--title/.test(options)
    ? 'the program has no --search, --details and --title yet' : false;

const hostileFolder = '"><img src=x onerror=alert(1)>';
const hostileFile = '<svg onload=alert(2)>.txt';
const title = 'My <files> & "Co"';
// Path below Work, bytes, modification time in the zone the program runs in.
const files = [
  ['\u6587\u4ef6/\u5e74\u5ea6\u5831\u544a.txt', 1536, '2024-05-01T12:34:56+08:00'],
  ['\u6587\u4ef6/\u5831\u544a\u8349\u7a3f/\u7b2c\u4e8c\u7248\u5831\u544a.doc', 10, '2023-12-31T23:59:59+08:00'],
  ['Caf\u00e9/CAF\u00c9 menu.txt', 2048, '2020-02-29T00:00:00+08:00'],
  ['Caf\u00e9/na\u00efve.txt', 0, '1999-01-02T03:04:05+08:00'],
  [`${hostileFolder}/${hostileFile}`, 5, '2024-05-01T12:34:56+08:00'],
  ['a&b.txt', 3000000, '2024-05-01T12:34:56+08:00'],
];

const bytesWord = '\u4f4d\u5143\u7d44';
const filesWord = '\u500b\u6a94\u6848';

const field = (page) => page.getByRole('combobox', { name: '\u641c\u5c0b', exact: true });

const results = (page) => page.evaluate(() => [...document.querySelectorAll('[role=listbox] [role=option]')]
  .map((option) => [option.firstChild.textContent, option.lastChild.textContent, option.querySelector('mark')?.textContent]));

const details = (page, caption) => page.evaluate((text) => {
  const row = [...document.querySelectorAll('[role=treeitem]')].find((r) => r.lastElementChild.textContent === text);
  const cells = row.querySelector('.cvDetails');
  return [cells.children[0].textContent, cells.children[1].textContent, row.getAttribute('title')];
}, caption);

describe('the page the program writes with --search, --details and --title', { skip }, () => {
  const rig = useBrowserRig((root) => {
    const work = path.join(root, 'Work');
    for (const [name, size, time] of files) {
      const file = path.join(work, name);
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.writeFileSync(file, Buffer.alloc(size, 'x'));
      fs.utimesSync(file, new Date(time), new Date(time));
    }
    const env = { ...process.env, TZ: 'Asia/Taipei' };
    // The pages stand beside the folder, so that each lists the same files.
    const run = (args, name) => execFileSync(program, ['convert', '--quiet', '--relative', ...args, work, `pages/${name}`],
      { cwd: root, stdio: 'pipe', env });
    run(['--search', '--details', `--title=${title}`], 'all');
    run(['--search', `--title=${title}`], 'plain');
  });

  it('finds names in closed folders and reveals them; shows the title bold', async () => {
    const { page, context, dialogs, errors } = await rig.open(0, 'pages/all.html');
    assert.equal(await page.title(), title);
    const root = await page.evaluate(() => {
      const caption = document.getElementById('cvC0');
      return [caption.textContent, Number(getComputedStyle(caption.querySelector('b')).fontWeight)];
    });
    assert.equal(root[0], title);
    assert.ok(root[1] >= 700, `font weight ${root[1]}`);
    await field(page).fill('\u5831\u544a');
    assert.deepEqual(await results(page), [
      ['{\u5831\u544a\u8349\u7a3f}', 'Work/\u6587\u4ef6', '\u5831\u544a'],
      ['\u7b2c\u4e8c\u7248\u5831\u544a.doc', 'Work/\u6587\u4ef6/\u5831\u544a\u8349\u7a3f', '\u5831\u544a'],
      ['\u5e74\u5ea6\u5831\u544a.txt', 'Work/\u6587\u4ef6', '\u5831\u544a'],
    ]);
    await field(page).fill('NA\u00cfVE');
    assert.deepEqual(await results(page), [['na\u00efve.txt', 'Work/Caf\u00e9', 'na\u00efve']]);
    await field(page).fill('<');
    assert.deepEqual(await results(page), [[`{${hostileFolder}}`, 'Work', '<'], [hostileFile, `Work/${hostileFolder}`, '<']]);
    await field(page).fill('a&b');
    assert.deepEqual(await results(page), [['a&b.txt', 'Work', 'a&b']]);
    await field(page).fill('\u7b2c\u4e8c');
    await page.keyboard.press('Enter');
    const opened = (await visibleRows(page)).filter((r) => r.expanded === 'true').map((r) => r.caption);
    assert.deepEqual(opened, [title, '{Work}', '{\u6587\u4ef6}', '{\u5831\u544a\u8349\u7a3f}']);
    assert.equal(await page.evaluate(() => document.activeElement.lastElementChild.textContent), '\u7b2c\u4e8c\u7248\u5831\u544a.doc');
    assert.equal(await page.locator('img, svg').count(), 0);
    await page.waitForTimeout(100);
    assert.deepEqual(dialogs, []);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('shows sizes, dates and folder totals with the exact figures as tooltips, the captions where they were', async () => {
    const { page, context } = await rig.open(0, 'pages/all.html');
    const plain = await rig.open(0, 'pages/plain.html');
    for (const tab of [page, plain.page]) await clickConnector(tab, '{Work}');
    const total = files.reduce((sum, [, size]) => sum + size, 0);
    assert.deepEqual(await details(page, '{Work}'), ['2.9M', `6 ${filesWord}`, `6 ${filesWord}\uff0c\u5171 ${total.toLocaleString('en')} ${bytesWord}`]);
    assert.deepEqual(await details(page, '{\u6587\u4ef6}'), ['1.6K', `2 ${filesWord}`, `2 ${filesWord}\uff0c\u5171 1,546 ${bytesWord}`]);
    assert.deepEqual(await details(page, 'a&b.txt'), ['2.9M', '2024-05-01 12:34', `3,000,000 ${bytesWord}\uff0c\u4fee\u6539\u6642\u9593 2024-05-01T12:34:56+08:00`]);
    await clickConnector(page, '{Caf\u00e9}');
    assert.deepEqual(await details(page, 'na\u00efve.txt'), ['0', '1999-01-02 03:04', `0 ${bytesWord}\uff0c\u4fee\u6539\u6642\u9593 1999-01-02T03:04:05+08:00`]);
    await clickConnector(page, '{Caf\u00e9}');
    const place = async (tab) => (await visibleRows(tab)).slice(1).map((r) => [r.caption, r.captionLeft, r.top]);
    assert.deepEqual(await place(page), await place(plain.page));
    await plain.context.close();
    await context.close();
  });
});
