// The one loader of a split page's files (load.js): what it keeps, what it
// forgets, what a dropped call no longer gets; and the split page's packs
// over it (split.js). Its script elements are stand-ins that the test lets
// arrive, run or fail, one at a time.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const source = fs.readFileSync(path.join(__dirname, '..', '..', 'resources', 'script', 'load.js'), 'utf8');

// A page with the loader: asked lists the files asked for, in order;
// arrive(file, ran) ends the oldest load of file under way: true, its
// statements ran; false, it could not be loaded; 'silent', it came (onload)
// without its statements' call.
function loaderPage(kept) {
  const asked = [];
  const scripts = [];
  const context = vm.createContext({});
  context.window = { PARTSFOLDER: 'page.parts-1/' };
  context.document = {
    createElement: () => ({ setAttribute() {} }),
    head: {
      appendChild(script) {
        script.parentNode = { removeChild() {} };
        asked.push(script.src.slice('page.parts-1/'.length));
        scripts.push(script);
      },
    },
  };
  vm.runInContext(source, context);
  if (kept !== undefined) vm.runInContext(`LOAD_KEPT = ${kept}`, context);
  const files = vm.runInContext('pageFiles', context);
  const arrive = (file, ran) => {
    const at = scripts.findIndex((script) => script.cvFile === file);
    assert.ok(at >= 0, `no load of ${file} under way`);
    const [script] = scripts.splice(at, 1);
    if (ran === true) files.ran(file);
    (ran === false ? script.onerror : script.onload)();
  };
  // Loads file; the answers it got.
  const load = (file) => {
    const answers = [];
    const call = files.load(file, (loaded) => answers.push(loaded));
    return { answers, call };
  };
  return { asked, files, arrive, load, context, scripts };
}

describe('the loader of the parts\' folder', () => {
  it('keeps a file that ran and asks for it once, whoever wants it', () => {
    const page = loaderPage();
    const first = page.load('3.js');
    const second = page.load('3.js');
    assert.equal(page.files.underWay(), 1);
    page.arrive('3.js', true);
    assert.deepEqual([first.answers, second.answers], [[true], [true]]);
    const later = page.load('3.js');
    assert.deepEqual(later.answers, [true], 'at once');
    assert.deepEqual(page.asked, ['3.js']);
    assert.equal(page.files.underWay(), 0);
  });

  // A file missing (onerror) and one that came but did not run (cut short,
  // not the page's) alike.
  for (const [what, ending] of [['could not be loaded', false], ['came but did not run', 'silent']]) {
    it(`forgets a file that ${what}, so that the next call tries again`, () => {
      const page = loaderPage();
      const first = page.load('c0.js');
      page.arrive('c0.js', ending);
      assert.deepEqual(first.answers, [false]);
      assert.equal(page.files.known('c0.js'), false);
      const again = page.load('c0.js');
      assert.deepEqual(page.asked, ['c0.js', 'c0.js']);
      page.arrive('c0.js', true);
      assert.deepEqual(again.answers, [true]);
    });
  }

  it('keeps so many files that ran, forgetting the first that came first', () => {
    const page = loaderPage(2);
    for (const file of ['a.js', 'b.js', 'c.js']) {
      page.load(file);
      page.arrive(file, true);
    }
    assert.deepEqual(['a.js', 'b.js', 'c.js'].map((file) => page.files.known(file)), [false, true, true]);
    page.load('c.js');
    page.load('a.js');
    assert.deepEqual(page.asked, ['a.js', 'b.js', 'c.js', 'a.js']);
  });

  it('asks again for a file its owner let go of', () => {
    const page = loaderPage();
    page.load('0.js');
    page.arrive('0.js', true);
    page.files.forget('0.js');
    page.load('0.js');
    assert.deepEqual(page.asked, ['0.js', '0.js']);
  });

  it('calls back no dropped call, counts no load that nobody wants, and keeps what it brings', () => {
    const page = loaderPage();
    const dropped = page.load('s1.0.js');
    const kept = page.load('s2.0.js');
    const shared = page.load('s2.0.js');
    page.files.drop(dropped.call);
    page.files.drop(shared.call);
    assert.equal(page.files.underWay(), 1, 's2.0.js is still wanted');
    page.arrive('s1.0.js', true);
    page.arrive('s2.0.js', true);
    assert.deepEqual([dropped.answers, kept.answers, shared.answers], [[], [true], []]);
    // What the dropped load brought serves the next call.
    const next = page.load('s1.0.js');
    assert.deepEqual(next.answers, [true]);
    assert.deepEqual(page.asked, ['s1.0.js', 's2.0.js']);
    assert.equal(page.files.underWay(), 0);
  });

  it('asks for a dropped file anew once it failed', () => {
    const page = loaderPage();
    const dropped = page.load('n0.js');
    page.files.drop(dropped.call);
    assert.equal(page.files.underWay(), 0);
    // Asked for again while on its way: the same load, counted again.
    const again = page.load('n0.js');
    assert.equal(page.files.underWay(), 1);
    page.arrive('n0.js', false);
    assert.deepEqual([dropped.answers, again.answers], [[], [false]]);
    page.load('n0.js');
    assert.deepEqual(page.asked, ['n0.js', 'n0.js']);
  });
});

// The split page's side of the packs (split.js) over the loader: a pack
// hands over the parts of several folders, and only the opened folder's
// run; the others wait within a bound. The tree's own drawing is left out:
// a folder's node is its slot, and a part that runs says so.
function packedPage(packs) {
  const page = loaderPage();
  const context = page.context;
  const ran = [];
  vm.runInContext('function TreeFolder(slot) { this.slot = slot; } var treeAddOns = [];', context);
  vm.runInContext(fs.readFileSync(path.join(__dirname, '..', '..', 'resources', 'script', 'split.js'), 'utf8'), context);
  Object.assign(context.window, { setTimeout: () => 0, clearTimeout: () => {} });
  Object.assign(context, {
    treeAddOnResults: () => [],
    treeSetOpen: () => {},
    treeDrawn: new Map(),
    partNodeOf: (part) => part.slot,
    partSplice: () => {},
    ran: (id, k) => ran.push(`${id}.${k}`),
  });
  const folders = new Map();
  // packs: file -> the parts it hands over, [id, k]; folder id has its part
  // K in the Kth pack that lists [id, K].
  const packsOf = new Map();
  for (const [file, parts] of Object.entries(packs)) {
    for (const [id, k] of parts) (packsOf.get(id) || packsOf.set(id, []).get(id))[k] = Number(file.split('.')[0]);
  }
  for (const [id, list] of packsOf) {
    const folder = vm.runInContext(`new TreeFolder(${id})`, context);
    folders.set(id, folder);
    context.insPart(folder, id, vm.runInContext(JSON.stringify(list), context), list.length);
  }
  // The pack's text runs as its script would, the browser naming the script.
  const arrive = (file, missing) => {
    const text = packs[file].filter(([id, k]) => !(missing && missing.includes(`${id}.${k}`)))
      .map(([id, k]) => `treePart(${id}, ${k}, 1, function () { ran(${id}, ${k}); })`).join('\n');
    const script = page.scripts.find((one) => one.cvFile === file);
    context.document.currentScript = script;
    vm.runInContext(text, context);
    context.document.currentScript = null;
    page.arrive(file, 'silent');
  };
  const open = (id) => context.partLoad(context.partById.get(id), true);
  return { ...page, ran, arrive, open, part: (id) => context.partById.get(id) };
}

describe('the packs of a split page', () => {
  it('runs the part of the folder opened only; a neighbour opened later runs from the same pack', () => {
    const page = packedPage({ '0.js': [[2, 0], [1, 0], [3, 0]], '1.js': [[1, 1]] });
    page.open(1);
    page.arrive('0.js');
    assert.deepEqual(page.ran, ['1.0']);
    page.open(3);
    assert.deepEqual(page.ran, ['1.0', '3.0'], 'at once, from the pack that came');
    page.open(2);
    assert.deepEqual(page.ran, ['1.0', '3.0', '2.0']);
    assert.deepEqual(page.asked, ['0.js']);
    // A folder's next part is in its own pack.
    page.open(1);
    page.arrive('1.js');
    assert.deepEqual(page.ran.slice(3), ['1.1']);
    assert.deepEqual(page.asked, ['0.js', '1.js']);
  });

  it('keeps the parts of so many packs, and loads a pack let go again', () => {
    const page = packedPage({ '0.js': [[1, 0], [9, 0]], '1.js': [[2, 0]], '2.js': [[3, 0]] });
    vm.runInContext('PART_KEPT_PACKS = 2', page.context);
    for (const [id, file] of [[1, '0.js'], [2, '1.js'], [3, '2.js']]) {
      page.open(id);
      page.arrive(file);
    }
    page.open(9);
    assert.deepEqual(page.asked, ['0.js', '1.js', '2.js', '0.js']);
    page.arrive('0.js');
    assert.deepEqual(page.ran, ['1.0', '2.0', '3.0', '9.0'], 'each part once');
  });

  it('says a folder failed where its pack lacks its part, and loads the pack again when it is opened again', () => {
    const page = packedPage({ '0.js': [[1, 0], [2, 0]] });
    page.open(1);
    page.arrive('0.js', ['1.0']);
    assert.equal(page.part(1).failed, true);
    assert.deepEqual(page.ran, []);
    page.open(1);
    page.arrive('0.js');
    assert.deepEqual([page.part(1).failed, page.ran], [false, ['1.0']]);
    assert.deepEqual(page.asked, ['0.js', '0.js']);
  });
});
