// A split page served by nginx as the README's serving section says: under
// a server block that sets `charset utf-8;` (as many sites do), the README's
// lines let the page and its parts read as the Big5 they are, so a folder
// opens to its Chinese names and the search finds them, and the parts go
// compressed. The same site without those lines garbles the names and sends
// the parts as they are. In Chromium.
'use strict';

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { temporaryFolder, launchChromium, openSession } = require('./page.js');
const { startNginx } = require('./nginx.js');
const { waitUntil: until } = require('./tree-view.js');
const { enterQuery } = require('./typing.js');

const program = process.env.CORVASEL_PROGRAM;
const folderCaption = '{\u4e2d\u6587\u8cc7\u6599\u593e}'; // {中文資料夾}
const report = (i) => `\u5831\u544a ${i}.txt`; // 報告 i.txt
const reports = 300;

// The indented block of the README's serving section, as a site would copy it.
function readmeLines() {
  const text = fs.readFileSync(path.join(__dirname, '..', '..', 'README.md'), 'utf8');
  const start = text.indexOf('### Serving the page');
  const section = text.slice(start, text.indexOf('\n### ', start + 1));
  const block = section.split('\n\n').find((lines) => lines.split('\n').every((line) => line.startsWith('    ')) && lines.includes('gzip_types'));
  assert.ok(block, 'the README shows the nginx lines of a page');
  return block.split('\n').map((line) => line.trim()).join('\n');
}

async function rowId(page, caption) {
  return page.evaluate((wanted) => {
    const item = [...document.querySelectorAll('[role=treeitem]')].find((i) => i.querySelector('a').textContent === wanted);
    return item ? item.id : null;
  }, caption);
}

async function captions(page) {
  return page.evaluate(() => [...document.querySelectorAll('[role=treeitem] a')].map((a) => a.textContent));
}

async function open(page, id) {
  await page.evaluate((row) => document.querySelector(`#${row} .cvKnot`).scrollIntoView({ block: 'center' }), id);
  await page.locator(`#${id} .cvKnot`).first().click();
  await until(page, (i) => document.getElementById(i)?.getAttribute('aria-expanded') === 'true', id);
  await until(page, () => !document.querySelector('script[src*=".parts-"]'));
}

async function search(page, query) {
  await enterQuery(page, query);
  await until(page, () => {
    const status = document.querySelector('[role=search] [role=status]');
    return status && status.textContent && !/\u8f09\u5165\u4e2d/.test(status.textContent);
  });
  return page.evaluate(() => [...document.querySelectorAll('[role=option]')].map((option) => option.textContent));
}

// How nginx sends each part of the page's folder of parts: its encoding.
async function partEncodings(page, root) {
  const [parts] = fs.readdirSync(path.join(root, 'out')).filter((name) => name.startsWith('index.parts-'));
  const files = fs.readdirSync(path.join(root, 'out', parts)).filter((name) => name.endsWith('.js'));
  assert.ok(files.length > 3, files.join(' '));
  return page.evaluate((urls) => Promise.all(urls.map((url) => fetch(url).then((response) => response.headers.get('content-encoding') || 'none'))),
    files.map((name) => `${parts}/${name}`));
}

describe('a split page served by nginx', { skip: program ? false : 'CORVASEL_PROGRAM names no program (ctest sets it)' }, () => {
  let root;
  let browser;
  const servers = {};

  before(async () => {
    root = temporaryFolder();
    const folder = path.join(root, 'tree', '\u4e2d\u6587\u8cc7\u6599\u593e');
    fs.mkdirSync(folder, { recursive: true });
    for (let i = 0; i < reports; i++) fs.writeFileSync(path.join(folder, report(i)), String(i));
    fs.writeFileSync(path.join(root, 'tree', 'a.txt'), 'a');
    fs.mkdirSync(path.join(root, 'out'));
    execFileSync(program, ['convert', '-q', '-r', '--split', '--search', path.join(root, 'tree'), 'out/index'], {
      cwd: root, stdio: 'pipe', env: { ...process.env, CORVASEL_PART_ENTRIES: '40' },
    });
    // A site's own setting in its server block; the README's lines in the
    // location that serves the page, or not at all.
    servers.readme = await startNginx(root, { settings: `charset utf-8;\ngzip on;\nlocation / {\n${readmeLines()}\n}` });
    const big5 = readmeLines().replace('charset off;', 'charset big5;');
    assert.notEqual(big5, readmeLines());
    servers.big5 = await startNginx(root, { settings: `charset utf-8;\ngzip on;\nlocation / {\n${big5}\n}` });
    servers.plain = await startNginx(root, { settings: 'charset utf-8;\ngzip on;' });
    browser = await launchChromium();
  });

  after(async () => {
    await browser?.close();
    for (const server of Object.values(servers)) await server.stop();
    if (root) fs.rmSync(root, { recursive: true, force: true });
  });

  for (const server of ['readme', 'big5']) {
    it(`opens a folder to its names and finds them with the README's lines (${server})`, async () => {
      await readsAsBig5(servers[server].origin);
    });
  }

  async function readsAsBig5(origin) {
    const session = await openSession(browser, `${origin}/out/index.html`);
    const { page } = session;
    assert.equal(await page.evaluate(() => document.characterSet), 'Big5');
    await open(page, await rowId(page, '{tree}'));
    const id = await rowId(page, folderCaption);
    assert.ok(id, (await captions(page)).join(' '));
    await open(page, id);
    const shown = await captions(page);
    for (const i of [0, 1, 2]) assert.ok(shown.includes(report(i)), report(i));
    const found = await search(page, `\u5831\u544a ${reports - 1}`);
    assert.ok(found.some((option) => option.includes(report(reports - 1))), found.join(' | '));
    assert.deepEqual(new Set(await partEncodings(page, root)), new Set(['gzip']));
    assert.deepEqual(session.errors, []);
    await session.context.close();
  }

  it('garbles the names and sends the parts as they are without them', async () => {
    const session = await openSession(browser, `${servers.plain.origin}/out/index.html`);
    const { page } = session;
    assert.equal(await page.evaluate(() => document.characterSet), 'UTF-8');
    await open(page, await rowId(page, '{tree}'));
    const shown = await captions(page);
    assert.equal(shown.length, 4, shown.join(' ')); // the root, tree, its folder and a.txt
    assert.ok(!shown.includes(folderCaption), shown.join(' '));
    assert.deepEqual(new Set(await partEncodings(page, root)), new Set(['none']));
    await session.context.close();
  });
});
