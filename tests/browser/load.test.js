// The one loader of a split page's files (load.js): what it keeps, what it
// forgets, what a dropped call no longer gets. Its script elements are
// stand-ins that the test lets arrive, run or fail, one at a time.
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
  return { asked, files, arrive, load };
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
