// A split page (--split) as the program writes it, from file:// and over
// http: every folder opens, from its parts, to the same rows as the one
// page, also where a folder above a folder still loading its parts has
// moved it down; every link reaches its file; the search finds what the
// one page's finds; a part that cannot be loaded says so in its folder's
// row and is tried again; open folders are remembered; a page stays usable
// while a second run replaces it, and once a later run has removed its
// parts says that it has been updated and reloads. In Chromium, or in
// Firefox with CORVASEL_BROWSER=firefox.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { isDeepStrictEqual } = require('node:util');
const { useBrowserRig, transportNames } = require('./page.js');
const { waitUntil: until } = require('./tree-view.js');
const { enterQuery } = require('./typing.js');

const program = process.env.CORVASEL_PROGRAM;
// Tall enough that the whole opened tree is drawn at once.
const viewport = { width: 1000, height: 30000 };
const bigFiles = 1500;
const awkward = [' blank ends ', 'quote"and\\back.txt', '<b>&amp;.txt', '\u4e2d\u6587 \u540d.txt', 'tab\there',
  '\ud83d\ude00 emoji', 'percent%20.txt', '#hash?.txt', 'x.tmp'];
const options = ['--quiet', '--details', '--search', '-r', '--title', 'Split \u6a39', '--exclude', '*.tmp'];

function convert(root, name, more) {
  execFileSync(program, ['convert', ...options, ...more, path.join(root, 'tree'), path.join(root, 'second'), name], {
    cwd: root, stdio: 'pipe', env: { ...process.env, CORVASEL_PART_ENTRIES: '300' },
  });
}

function partsFolderOf(root) {
  return fs.readdirSync(path.join(root, 'out')).filter((name) => name.startsWith('index.parts-'));
}

// The packs (file names) that hold the parts of the folder with caption
// {name}, in the order of its parts, as its insPart in the page or a pack says.
function packsOf(root, name) {
  const [folder] = partsFolderOf(root);
  const files = [path.join(root, 'out', 'index.html'),
    ...fs.readdirSync(path.join(root, 'out', folder)).filter((file) => /^\d+\.js$/.test(file)).map((file) => path.join(root, 'out', folder, file))];
  const pattern = new RegExp(`gFld\\("\\{${name}\\}"[^\\n]*\\r\\ninsPart\\(aux\\d+, \\d+, \\[([\\d, ]*)\\]`);
  for (const file of files) {
    const found = pattern.exec(fs.readFileSync(file, 'latin1'));
    if (found) return found[1].split(', ').map((pack) => `${pack}.js`);
  }
  throw new Error(`no insPart for {${name}}`);
}

// Whether no part is on its way.
async function settled(page) {
  return page.evaluate(() => !document.querySelector('script[src*=".parts-"]'));
}

async function waitSettled(page) {
  await until(page, () => !document.querySelector('script[src*=".parts-"]'));
}

async function expanded(page, id) {
  await until(page, (i) => document.getElementById(i)?.getAttribute('aria-expanded') === 'true', id);
}

// Clicks a folder row's connector with the mouse. The page's own calls
// find it: asking puppeteer for element handles takes seconds a call in
// Firefox once thousands of rows are drawn.
async function clickKnot(page, id) {
  const where = await page.evaluate((row) => {
    const knot = document.querySelector(`#${row} .cvKnot`);
    knot.scrollIntoView({ block: 'center' });
    const box = knot.getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }, id);
  await page.mouse.click(where.x, where.y);
}

// The id of the row whose caption is `caption`.
async function rowId(page, caption) {
  return page.evaluate((wanted) => [...document.querySelectorAll('[role=treeitem]')].find((i) => i.querySelector('a').textContent === wanted).id, caption);
}

// Opens every closed folder, the parts of each loaded as they are needed.
async function openEverything(page) {
  for (let round = 0; round < 2000; round++) {
    await waitSettled(page);
    const closed = await page.evaluate(() => [...document.querySelectorAll('[role=treeitem][aria-expanded=false]')].map((item) => item.id));
    if (!closed.length) {
      if (await settled(page)) return;
      continue;
    }
    await clickKnot(page, closed[0]);
    await expanded(page, closed[0]);
  }
  throw new Error('folders kept closing');
}

// Every row: its level, the text it shows and its link.
async function rowsOf(page) {
  return page.evaluate(() => [...document.querySelectorAll('[role=treeitem]')].map((item) => {
    const link = item.querySelector('a');
    return [item.getAttribute('aria-level'), item.getAttribute('aria-setsize'), item.textContent, link ? link.getAttribute('href') : ''];
  }));
}

// Opens the folders of these captions, one after the other.
async function openFolders(page, captions) {
  for (const caption of captions) {
    const id = await rowId(page, caption);
    await clickKnot(page, id);
    await expanded(page, id);
    await waitSettled(page);
  }
}

// The drawn row `step` rows from the row of `caption`, as [text,
// aria-posinset, aria-setsize]; null where none is drawn.
async function rowBeside(page, caption, step, { scrollToEnd = false } = {}) {
  return page.evaluate(async ([wanted, by, toEnd]) => {
    if (toEnd) {
      window.scrollTo(0, document.documentElement.scrollHeight);
      // The rows there are drawn once the scroll has been heard.
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    }
    const rows = [...document.querySelectorAll('[role=treeitem]')];
    const at = rows.findIndex((item) => item.querySelector('a').textContent === wanted);
    const row = at < 0 ? null : rows[at + by];
    return row ? [row.textContent, row.getAttribute('aria-posinset'), row.getAttribute('aria-setsize')] : null;
  }, [caption, step, scrollToEnd]);
}

const rowBelow = (page, caption) => rowBeside(page, caption, 1);
// Scrolled to the end of the tree: the last entry of the folder above caption's.
const rowAboveAtEnd = (page, caption) => rowBeside(page, caption, -1, { scrollToEnd: true });

async function search(page, query) {
  await enterQuery(page, query);
  await until(page, () => {
    const status = document.querySelector('[role=search] [aria-live]') || document.querySelector('[role=status]');
    return !status || !/\u8f09\u5165\u4e2d/.test(status.textContent);
  });
  return page.evaluate(() => ({
    status: (document.querySelector('[role=search] [aria-live]') || document.querySelector('[role=status]') || {}).textContent,
    options: [...document.querySelectorAll('[role=option]')].map((option) => option.textContent),
  }));
}

const partFailed = '\u7121\u6cd5\u8f09\u5165\u9019\u500b\u8cc7\u6599\u593e\u7684\u5167\u5bb9\uff0c\u518d\u6b21\u958b\u555f\u6642\u91cd\u8a66';
const pageUpdated = '\u6b64\u9801\u5df2\u66f4\u65b0\uff0c\u8acb\u91cd\u65b0\u8f09\u5165';

// What the alert in a row says, and how many buttons it holds.
async function alertOf(page, id) {
  return page.evaluate((row) => {
    const alert = document.querySelector(`#${row} [role=alert]`);
    return alert ? { text: alert.textContent, buttons: alert.querySelectorAll('button').length } : null;
  }, id);
}

describe('a split page', { skip: program ? false : 'CORVASEL_PROGRAM names no program (ctest sets it)' }, () => {
  const rig = useBrowserRig((root) => {
    for (const name of awkward) {
      fs.mkdirSync(path.join(root, 'tree', 'names'), { recursive: true });
      fs.writeFileSync(path.join(root, 'tree', 'names', name), `contents of ${name}`);
    }
    // Above big: its entries come in while big's later parts are still to come.
    fs.mkdirSync(path.join(root, 'tree', 'aside'), { recursive: true });
    for (const name of ['one.txt', 'two.txt', 'three.txt']) fs.writeFileSync(path.join(root, 'tree', 'aside', name), name);
    fs.mkdirSync(path.join(root, 'tree', 'big'), { recursive: true });
    for (let i = 0; i < bigFiles; i++) fs.writeFileSync(path.join(root, 'tree', 'big', `file${i}.txt`), String(i));
    fs.mkdirSync(path.join(root, 'tree', 'deep', 'a', 'b'), { recursive: true });
    fs.writeFileSync(path.join(root, 'tree', 'deep', 'a', 'b', 'deep.txt'), 'deep');
    fs.mkdirSync(path.join(root, 'tree', 'empty'));
    fs.mkdirSync(path.join(root, 'second', 'sub'), { recursive: true });
    fs.writeFileSync(path.join(root, 'second', 'sub', 'other.doc'), 'other');
    fs.mkdirSync(path.join(root, 'out'));
    convert(root, 'out/index', ['--split']);
    convert(root, 'out/one', []);
  });

  for (const transport of [0, 1]) {
    it(`opens every folder to the one page's rows (${transportNames[transport]})`, async () => {
      const split = await rig.open(transport, 'out/index.html', { viewport });
      const one = await rig.open(transport, 'out/one.html', { viewport });
      assert.equal((await rowsOf(split.page)).length, 3, 'the root and the two top folders');
      await openEverything(split.page);
      await openEverything(one.page);
      const rows = await rowsOf(split.page);
      assert.ok(rows.length > bigFiles + awkward.length, String(rows.length));
      assert.deepEqual(rows, await rowsOf(one.page));
      assert.deepEqual(split.errors, []);
      assert.deepEqual(split.dialogs, []);
      await split.context.close();
      await one.context.close();
    });
  }

  it('links every file (http)', async () => {
    const split = await rig.open(1, 'out/index.html', { viewport });
    await openEverything(split.page);
    const failed = await split.page.evaluate(async () => {
      const links = [...document.querySelectorAll('[role=treeitem] a[target=_blank]')].map((a) => a.href);
      // A few at a time: thousands at once exhaust the browser's or the
      // server's connections, and one by one is slow in Firefox.
      const bad = [];
      let next = 0;
      const worker = async () => {
        while (next < links.length) {
          const link = links[next++];
          const ok = await fetch(link).then((response) => response.ok, () => false);
          if (!ok) bad.push(link);
        }
      };
      await Promise.all(Array.from({ length: 6 }, worker));
      return { count: links.length, bad };
    });
    assert.ok(failed.count > bigFiles, String(failed.count));
    assert.deepEqual(failed.bad, []);
    await split.context.close();
  });

  it('links awkward names to their files (file://)', async () => {
    const split = await rig.open(0, 'out/index.html', { viewport });
    await openEverything(split.page);
    for (const name of awkward.filter((n) => n !== 'x.tmp')) {
      const href = await split.page.evaluate((shown) => {
        const found = [...document.querySelectorAll('[role=treeitem] a[target=_blank]')].find((a) => a.textContent.replace(/\u2423/g, ' ').replace(/\u2409/g, '\t') === shown);
        return found ? found.href : null;
      }, name);
      assert.ok(href, name);
      const popup = await split.context.newPage();
      await popup.goto(href);
      assert.equal((await popup.evaluate(() => document.body.textContent)).trim(), `contents of ${name}`.trim(), name);
      await popup.close();
    }
    await split.context.close();
  });

  for (const transport of [0, 1]) {
    it(`finds what the one page finds (${transportNames[transport]})`, async () => {
      const split = await rig.open(transport, 'out/index.html');
      const one = await rig.open(transport, 'out/one.html');
      for (const query of ['file1', '\u4e2d', '*.doc', 'deep', 'e?o', 'nothing at all']) {
        const expected = await search(one.page, query);
        const got = await search(split.page, query);
        // The split page loads a screen of results: where it cannot tell
        // the count yet, it says how many at least.
        const atLeast = /^\u81f3\u5c11 ([\d,]+) (\u9805\u7b26\u5408)$/.exec(got.status);
        if (atLeast) {
          assert.ok(Number(atLeast[1].replace(/,/g, '')) <= Number(expected.status.replace(/,/g, '').split(' ')[0]), `${query}: ${got.status}`);
          got.status = expected.status;
        }
        assert.deepEqual(got, expected, query);
      }
      assert.deepEqual(split.errors, []);
      await split.context.close();
      await one.context.close();
    });
  }

  it('loads the rest of a folder after a folder above it has moved it down (http)', async () => {
    // One page at a time: a page in the background may not be drawn.
    const one = await rig.open(1, 'out/one.html');
    await openFolders(one.page, ['{tree}', '{big}', '{aside}']);
    const last = await rowAboveAtEnd(one.page, '{deep}');
    await one.context.close();
    assert.equal(last?.[1], String(bigFiles));
    const split = await rig.open(1, 'out/index.html');
    await openFolders(split.page, ['{tree}']);
    const before = rig.server.requests.length;
    await openFolders(split.page, ['{big}']);
    const parts = rig.server.requests.slice(before).filter((request) => request.includes('.parts-'));
    assert.ok(parts.length < bigFiles / 300, `all of big's parts came at once: ${parts.join(' ')}`);
    // Its rows count the folder's entries whole, loaded or not.
    const [first, place, size] = await rowBelow(split.page, '{big}');
    assert.ok(first.endsWith('file0.txt'), first);
    assert.deepEqual([place, size], ['1', String(bigFiles)]);
    await openFolders(split.page, ['{aside}']);
    // Scrolled to big's end, the split page loads big's next part, and the
    // next, until big ends as in the one page.
    let found = await rowAboveAtEnd(split.page, '{deep}');
    for (const end = Date.now() + 30000; !isDeepStrictEqual(found, last) && Date.now() < end;) {
      await new Promise((resolve) => setTimeout(resolve, 20));
      found = await rowAboveAtEnd(split.page, '{deep}');
    }
    assert.deepEqual(found, last);
    assert.deepEqual(split.errors, []);
    await split.context.close();
  });

  it('keeps a revealed row where it is while parts of a folder above it come in (http)', async () => {
    const split = await rig.open(1, 'out/index.html');
    await openFolders(split.page, ['{tree}', '{big}']);
    // big's later parts wait until the row below it has been revealed.
    const [firstPack, ...later] = packsOf(rig.root, 'big');
    const held = later.filter((pack) => pack !== firstPack);
    assert.ok(held.length > 0, `big's packs: ${firstPack} ${later}`);
    const gate = rig.server.hold((wanted) => wanted.includes('.parts-') && held.some((pack) => wanted.endsWith(`/${pack}`)));
    let top;
    try {
      await search(split.page, 'deep.txt');
      await split.page.keyboard.press('Enter');
      await until(split.page, () => document.activeElement?.getAttribute('role') === 'treeitem' && /deep\.txt$/.test(document.activeElement.textContent));
      for (const end = Date.now() + 30000; !gate.waiting() && Date.now() < end;) await new Promise((resolve) => setTimeout(resolve, 20));
      assert.ok(gate.waiting() > 0, 'big\'s next part was never asked for');
      top = await split.page.evaluate(() => document.activeElement.getBoundingClientRect().top);
      assert.ok(top > 0 && top < 700, `the revealed row stands at ${top}`);
    } finally {
      gate.release();
    }
    // All of big comes in above it, part after part.
    await until(split.page, (last) => [...document.querySelectorAll('[role=treeitem]')].some((row) => row.textContent.endsWith(last)), `file${bigFiles - 1}.txt`);
    await waitSettled(split.page);
    const after = await split.page.evaluate(() => [document.activeElement.textContent, document.activeElement.getBoundingClientRect().top]);
    assert.ok(after[0].endsWith('deep.txt'), after[0]);
    assert.ok(Math.abs(after[1] - top) <= 1, `the row moved from ${top} to ${after[1]}`);
    assert.deepEqual(split.errors, []);
    await split.context.close();
  });

  it('says in the folder\'s row that a slow part is on its way (http)', async () => {
    const [folder] = partsFolderOf(rig.root);
    const parts = path.join(rig.root, 'out', folder);
    const deepPart = fs.readdirSync(parts).find((name) => fs.readFileSync(path.join(parts, name), 'latin1').includes('"{a}"'));
    const split = await rig.open(1, 'out/index.html');
    await openFolders(split.page, ['{tree}']);
    const deepId = await rowId(split.page, '{deep}');
    // When the click came and when the row first said so.
    await split.page.evaluate((id) => {
      window.clickedAt = null;
      window.saidAt = null;
      document.addEventListener('click', () => { window.clickedAt = window.clickedAt ?? performance.now(); }, true);
      new MutationObserver(() => {
        const status = document.querySelector(`#${id} [role=status]`);
        if (status && window.saidAt === null) window.saidAt = [performance.now(), status.textContent, document.getElementById(id).getAttribute('aria-busy')];
      }).observe(document.querySelector('[role=tree]'), { childList: true, subtree: true });
    }, deepId);
    const gate = rig.server.hold((wanted) => wanted.endsWith(`/${deepPart}`));
    try {
      await clickKnot(split.page, deepId);
      await until(split.page, () => window.saidAt !== null);
    } finally {
      gate.release();
    }
    const [clickedAt, [saidAt, text, busy]] = await split.page.evaluate(() => [window.clickedAt, window.saidAt]);
    assert.deepEqual([text, busy], ['\u8f09\u5165\u4e2d\u2026', 'true']);
    assert.ok(saidAt - clickedAt >= 140, `said so ${saidAt - clickedAt} ms after the click`);
    await expanded(split.page, deepId);
    assert.equal(await split.page.evaluate((id) => document.querySelectorAll(`#${id} [role=status]`).length, deepId), 0);
    assert.deepEqual(split.errors, []);
    await split.context.close();
  });

  it('remembers open folders and loads only the parts they need (http)', async () => {
    const first = await rig.open(1, 'out/index.html');
    for (const caption of ['{tree}', '{deep}', '{a}', '{b}']) {
      const id = await rowId(first.page, caption);
      await clickKnot(first.page, id);
      await expanded(first.page, id);
    }
    // A reload at once may read the state from before the last click (see
    // reloadUntil): the parts counted are the last reload's.
    const deepShown = () => first.page.evaluate(() => [...document.querySelectorAll('[role=treeitem] a')].some((a) => a.textContent === 'deep.txt'));
    let before;
    for (let tries = 0; tries < 5; tries++) {
      before = rig.server.requests.length;
      await first.page.reload({ waitUntil: 'load' });
      await waitSettled(first.page);
      if (await deepShown()) break;
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    assert.ok(await deepShown(), 'the open folders did not come back');
    const parts = rig.server.requests.slice(before).filter((request) => request.includes('.parts-'));
    // The packs of deep, a and b, each once: tree comes with the page.
    const wanted = new Set(['deep', 'a', 'b'].flatMap((name) => packsOf(rig.root, name)));
    assert.deepEqual(parts.map((request) => request.slice(request.lastIndexOf('/') + 1)).sort(), [...wanted].sort(), parts.join(' '));
    assert.deepEqual(first.errors, []);
    await first.context.close();
  });

  for (const transport of [0, 1]) {
    it(`says so in the folder's row when a part cannot be loaded, and tries again (${transportNames[transport]})`, async () => {
      const [folder] = partsFolderOf(rig.root);
      const parts = path.join(rig.root, 'out', folder);
      const split = await rig.open(transport, 'out/index.html');
      await clickKnot(split.page, 'cvI1');
      await expanded(split.page, 'cvI1');
      await waitSettled(split.page);
      const deepId = await rowId(split.page, '{deep}');
      // The deep folder's part: the one that names {a}.
      const deepPart = fs.readdirSync(parts).find((name) => fs.readFileSync(path.join(parts, name), 'latin1').includes('"{a}"'));
      fs.renameSync(path.join(parts, deepPart), path.join(rig.root, 'moved.js'));
      const before = rig.server.requests.length;
      try {
        await clickKnot(split.page, deepId);
        await until(split.page, (id) => !!document.querySelector(`#${id} [role=alert]`), deepId);
        assert.equal(await split.page.evaluate((id) => document.getElementById(id).getAttribute('aria-expanded'), deepId), 'false');
        // The page is the one in place: the part merely failed.
        assert.deepEqual(await alertOf(split.page, deepId), { text: partFailed, buttons: 0 });
        if (transport === 1) assert.ok(rig.server.requests.slice(before).includes('/out/.index.parts-current.js'), 'the script was not asked');
      } finally {
        fs.renameSync(path.join(rig.root, 'moved.js'), path.join(parts, deepPart));
      }
      await clickKnot(split.page, deepId);
      await expanded(split.page, deepId);
      assert.equal(await split.page.evaluate((id) => document.querySelectorAll(`#${id} [role=alert]`).length, deepId), 0);
      assert.deepEqual(split.errors, []);
      await split.context.close();
    });
  }

  it('keeps an open page working while a second run replaces it (http)', async () => {
    const split = await rig.open(1, 'out/index.html', { viewport });
    const [earlier] = partsFolderOf(rig.root);
    convert(rig.root, 'out/index', ['--split']);
    assert.equal(partsFolderOf(rig.root).length, 2, 'the earlier page\'s parts stay');
    assert.ok(partsFolderOf(rig.root).includes(earlier));
    await openEverything(split.page);
    assert.ok((await rowsOf(split.page)).length > bigFiles);
    assert.deepEqual(split.errors, []);
    await split.context.close();
  });
});

// A page open while later runs replace it: once the third run has removed
// its folder of parts, a folder it opens says so. After split runs the
// script beside the page names their folder: the row says that the page has
// been updated, and its button reloads it. After runs of one page, which
// leave no script, the part merely failed.
describe('a split page that later runs replaced', { skip: program ? false : 'CORVASEL_PROGRAM names no program (ctest sets it)' }, () => {
  const rig = useBrowserRig((root) => {
    fs.mkdirSync(path.join(root, 'tree', 'deep', 'a', 'b'), { recursive: true });
    fs.writeFileSync(path.join(root, 'tree', 'deep', 'a', 'b', 'deep.txt'), 'deep');
    fs.mkdirSync(path.join(root, 'second', 'sub'), { recursive: true });
    fs.writeFileSync(path.join(root, 'second', 'sub', 'other.doc'), 'other');
    fs.mkdirSync(path.join(root, 'out'));
  });

  // The page's PARTSFOLDER, or null before it has one.
  const partsFolder = (page) => page.evaluate(() => (window.PARTSFOLDER === undefined ? null : String(window.PARTSFOLDER)));

  // Until the page is a new document: a navigation under way may refuse
  // to be asked.
  async function reloaded(page) {
    for (const end = Date.now() + 30000; Date.now() < end;) {
      const fresh = await page.evaluate(() => window.beforeReload === undefined && document.readyState === 'complete').catch(() => false);
      if (fresh) return;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    throw new Error('the page was not reloaded');
  }

  const cases = [
    { title: 'says that the page has been updated and reloads it', later: ['--split'], says: { text: pageUpdated, buttons: 1 } },
    { title: 'says that a part failed where pages without parts replaced it', later: [], says: { text: partFailed, buttons: 0 } },
  ];
  for (const c of cases) {
    for (const transport of [0, 1]) {
      it(`${c.title} (${transportNames[transport]})`, async () => {
        fs.rmSync(path.join(rig.root, 'out'), { recursive: true, force: true });
        fs.mkdirSync(path.join(rig.root, 'out'));
        convert(rig.root, 'out/index', ['--split']);
        const split = await rig.open(transport, 'out/index.html');
        const earlier = await partsFolder(split.page);
        await openFolders(split.page, ['{tree}']);
        convert(rig.root, 'out/index', c.later);
        convert(rig.root, 'out/index', c.later);
        assert.ok(!fs.existsSync(path.join(rig.root, 'out', earlier)), 'the open page\'s parts stayed');
        const deepId = await rowId(split.page, '{deep}');
        await clickKnot(split.page, deepId);
        await until(split.page, (id) => !!document.querySelector(`#${id} [role=alert]`), deepId);
        assert.deepEqual(await alertOf(split.page, deepId), c.says);
        assert.equal(await split.page.evaluate((id) => document.getElementById(id).getAttribute('aria-expanded'), deepId), 'false');
        if (c.says.buttons) {
          const current = partsFolderOf(rig.root);
          assert.equal(current.length, 2);
          await split.page.evaluate(() => { window.beforeReload = true; });
          // From the keyboard, the key the tree would take for its row's; or by a click.
          if (transport === 0) {
            await split.page.evaluate((id) => document.querySelector(`#${id} [role=alert] button`).focus(), deepId);
            await split.page.keyboard.press('Enter');
          } else {
            const where = await split.page.evaluate((id) => {
              const box = document.querySelector(`#${id} [role=alert] button`).getBoundingClientRect();
              return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
            }, deepId);
            await split.page.mouse.click(where.x, where.y);
          }
          await reloaded(split.page);
          assert.ok(current.includes(String(await partsFolder(split.page)).replace(/\/$/, '')), 'the page in place was not loaded');
          await until(split.page, () => document.querySelectorAll('[role=treeitem]').length >= 3);
          // The folders open before the reload come back open.
          await waitSettled(split.page);
          for (const caption of ['{tree}', '{deep}', '{a}', '{b}']) {
            const id = await rowId(split.page, caption);
            if (await split.page.evaluate((row) => document.getElementById(row).getAttribute('aria-expanded') !== 'true', id)) {
              await openFolders(split.page, [caption]);
            }
          }
          assert.ok(await split.page.evaluate(() => [...document.querySelectorAll('[role=treeitem] a')].some((a) => a.textContent === 'deep.txt')));
          assert.equal(await split.page.evaluate(() => document.querySelectorAll('[role=alert]').length), 0);
        }
        assert.deepEqual(split.errors, []);
        await split.context.close();
      });
    }
  }
});
