// The search through a split page's index of names (--split --search)
// against the search of the one page, over one tree and a table of
// queries: the same results in the same order, with the same folders above
// them, and only the index's files that a query's trigrams name. The page
// script's own search and lookup code runs in a script context whose
// "script elements" read the files of the parts' folder.
'use strict';

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const vm = require('node:vm');
const { execFileSync } = require('node:child_process');

const program = process.env.CORVASEL_PROGRAM || path.join(__dirname, '..', '..', 'build', 'corvasel');
const scriptFolder = path.join(__dirname, '..', '..', 'resources', 'script');
// A module the build makes (the case-folding table) is among the assembled ones.
const { scriptFolder: assembledFolder } = require('./page.js');
const moduleText = (name) => {
  const source = path.join(scriptFolder, name);
  return fs.readFileSync(fs.existsSync(source) ? source : path.join(assembledFolder, name), 'utf8');
};

const { queries, writeTrees } = require('./lookup-fixture.js');

// The captions of a page's statements, in tree order, each with the path of
// folders above it; the root first.
function runStatements(context, lines) {
  for (const line of lines) vm.runInContext(line, context);
}

function statementLines(page) {
  const text = new TextDecoder('big5').decode(page);
  const start = text.indexOf('USETEXTLINKS = 1');
  const end = text.indexOf('<!-- tmp123.gc ');
  return text.slice(start, end).split('\r\n').filter((line) => line !== '');
}

// The one page's search: its own blocks of folded captions and searchBlock.
function onePageResults(page) {
  // The root's bold caption is the only markup; without a template element
  // its tags are taken out.
  const context = vm.createContext({ treeAddOns: [], document: { createElement: () => ({}) } });
  const nodes = [];
  context.gFld = (description) => ({ description: String(description) });
  context.gLnk = (flags, description) => ({ description: String(description) });
  context.insFld = context.insDoc = (parent, child) => {
    child.parent = parent;
    nodes.push(child);
    return child;
  };
  runStatements(context, statementLines(page));
  vm.runInContext(moduleText('case-fold.js'), context);
  vm.runInContext(moduleText('search.js'), context);
  nodes.unshift(context.level0);
  context.slotCaption = nodes.map((node) => node.description);
  context.treeSlot = nodes.map((node, i) => i);
  context.treeCount = nodes.length;
  vm.runInContext('searchFoldBlocks(null)', context);
  const shown = (node) => vm.runInContext('searchShownText', context)(node.description);
  const pathOf = (node) => {
    const names = [];
    for (let up = node.parent; up && up !== context.level0; up = up.parent) names.unshift(shown(up).replace(/^\{(.*)\}$/, '$1'));
    return names.join('/');
  };
  return (query) => {
    context.query = query;
    vm.runInContext(`searchFound = new Int32Array(SEARCH_LIMIT); searchKept = 0; searchTotal = 0;
      searchPieces = searchCompile(query);
      for (var b = 0; b < searchBlocks.length; b++) searchBlock(b, searchBlocks[b], searchPieces);`, context);
    const found = Array.from(context.searchFound.slice(0, context.searchKept));
    return { total: context.searchTotal, results: found.map((node) => [shown(nodes[node]), pathOf(nodes[node])]) };
  };
}

// A split page in a script context: the page's statements, the search and
// the lookup; script elements run the parts' folder's files.
function splitPage(pageFolder, page) {
  const loaded = [];
  // Every file asked for, in order, as its script element is added.
  const asked = [];
  const context = vm.createContext({ treeAddOns: [], setTimeout, Date });
  context.window = context;
  let slots = 0;
  context.gFld = (description) => ({ description: String(description), slot: slots++ });
  context.gLnk = (flags, description) => ({ description: String(description) });
  context.insFld = context.insDoc = (parent, child) => child;
  context.insPart = () => {};
  context.treePart = () => assert.fail('the tree asked for no part');
  context.document = {
    createElement: () => ({ parentNode: { removeChild() {} } }),
    head: {
      appendChild(script) {
        assert.equal(script.charset, 'big5');
        asked.push(path.basename(decodeURI(script.src)));
        setImmediate(() => {
          const file = path.join(pageFolder, decodeURI(script.src));
          loaded.push(path.basename(file));
          if (!fs.existsSync(file)) return script.onerror();
          vm.runInContext(new TextDecoder('big5').decode(fs.readFileSync(file)), context);
          script.onload();
        });
      },
    },
  };
  vm.runInContext(moduleText('case-fold.js'), context);
  vm.runInContext(moduleText('search.js'), context);
  vm.runInContext(moduleText('load.js'), context);
  vm.runInContext(moduleText('lookup.js'), context);
  runStatements(context, statementLines(page));
  const whereOf = (node) => new Promise((resolve) => context.lookupWhere(node, resolve));
  // Runs a query until it has found want results (all by default); more()
  // asks the same run for more.
  const query = (text, want) => new Promise((resolve) => {
    loaded.length = 0;
    const results = [];
    const pieces = vm.runInContext('searchCompile', context)(text);
    let run = null;
    let settle = resolve;
    const finished = (complete) => {
      // A query whose files are all here ends before lookupQuery returns.
      queueMicrotask(() => settle({ complete, results, files: loaded.slice(), total: run.total, more }));
    };
    const more = (wanted) => new Promise((next) => {
      loaded.length = 0;
      settle = next;
      context.lookupMore(run, wanted);
    });
    run = context.lookupQuery(text, pieces, (node, caption) => results.push([node, caption]), finished, want);
  });
  return { context, query, whereOf, asked };
}

const isPart = (file) => /^\d+(\.\d+)?\.js$/.test(file);

describe('the search through a split page\'s index', () => {
  let work;
  let onePage;
  const openSplit = (name) => splitPage(path.join(work, name), fs.readFileSync(path.join(work, name, 'page.html')));

  before(() => {
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'corvasel-lookup-'));
    writeTrees(work, program);
    onePage = onePageResults(fs.readFileSync(path.join(work, 'one', 'page.html')));
  });

  after(() => fs.rmSync(work, { recursive: true, force: true }));

  // The last keeps the captions of few parts and few chunks' texts: the
  // query loads again those it let go.
  for (const [name, keptCaptions] of [['split'], ['chunked'], ['chunked', 5]]) {
    it(`finds what the one page finds, in its order, with the same folders above (${name}${keptCaptions ? ', little kept' : ''})`, async () => {
      const split = openSplit(name);
      if (keptCaptions) {
        split.context.LOOKUP_KEPT_CAPTIONS = keptCaptions;
        split.context.LOOKUP_KEPT_TEXT = keptCaptions;
      }
      for (const query of queries) {
        const expected = onePage(query);
        const got = await split.query(query);
        assert.equal(got.complete, true, query);
        assert.deepEqual(got.files.filter(isPart), [], `${query}: no folder's part`);
        const results = [];
        for (const [node, caption] of got.results) results.push([caption, await split.whereOf(node)]);
        assert.deepEqual(results, expected.results, `results of ${JSON.stringify(query)}`);
        assert.equal(results.length, expected.total, query);
        if (got.total >= 0) assert.equal(got.total, expected.total, query);
      }
    });
  }

  it('loads of the other lists only the chunks that cover the rarest one\'s nodes', async () => {
    const chunked = openSplit('chunked');
    // Every list sifts: the common ones too.
    chunked.context.LOOKUP_LISTS = 100;
    chunked.context.LOOKUP_DENSE = 2;
    const got = await chunked.query('item 017 report');
    assert.equal(got.results.length, 1);
    const loaded = {};
    for (const file of got.files) {
      const match = /^([squ]\d+)\.(\d+)\.js$/.exec(file);
      if (match) (loaded[match[1]] ||= new Set()).add(match[2]);
    }
    const context = chunked.context;
    const lists = [...context.lookupTrigramLists, ...context.lookupQuadLists,
      ...Object.values(context.lookupGroups).flatMap((group) => [...group.values()])];
    const chunks = (file) => lists.find((list) => list.file === file).firsts.length;
    const densest = Object.keys(loaded).sort((a, b) => chunks(b) - chunks(a));
    assert.ok(chunks(densest[0]) >= 8, `the densest list loaded has ${chunks(densest[0])} chunks`);
    assert.ok(loaded[densest[0]].size <= 2, `its chunks loaded: ${[...loaded[densest[0]]]}`);
  });

  it('finds a query of one character or one pair in its exact list, with its count', async () => {
    for (const query of ['y>', 'zq', '\u5831', 'e', 'M']) {
      // A fresh page: the files a query loads are its own.
      const chunked = openSplit('chunked');
      const got = await chunked.query(query);
      assert.equal(got.complete, true, query);
      assert.equal(got.total, onePage(query).total, `${query}: the count from its list`);
      assert.equal(got.results.length, got.total, query);
      assert.ok(!got.files.some((file) => /^s\d/.test(file)), `${query}: no trigram's bucket`);
      // Only the captions of its results: every candidate is one.
      const holding = new Set(got.results.map(([node]) => chunked.context.lookupCaptionFile(node)));
      assert.deepEqual(new Set(got.files.filter((file) => /^c\d+\.js$/.test(file))), holding, query);
    }
    // What no caption holds loads its key's group and nothing more.
    const none = await openSplit('chunked').query('zq');
    assert.deepEqual(none.files.filter((file) => !/^(index|pairs|k\d+)\.js$/.test(file)), []);
  });

  it('stops at the results it wants and goes on with more, in the one page\'s order', async () => {
    for (const [query, exact] of [['e', true], ['report', false], ['?.txt', false]]) {
      const split = openSplit('chunked');
      const expected = onePage(query);
      let got = await split.query(query, 5);
      for (const want of [5, 12, Infinity]) {
        if (want !== 5) got = await got.more(want);
        const done = want >= expected.total;
        assert.equal(got.complete, done ? true : null, `${query}, ${want}`);
        assert.equal(got.results.length, Math.min(want, expected.total), `${query}, ${want}`);
        assert.deepEqual(got.results.map(([, caption]) => caption), expected.results.slice(0, want).map(([caption]) => caption));
        assert.equal(got.total, exact ? expected.total : -1, query);
        // A screen of results loads few captions' files.
        if (want === 5) assert.ok(got.files.filter((file) => /^c\d+\.js$/.test(file)).length <= 5, `${query}: ${got.files}`);
      }
    }
  });

  it('loads nothing more for a query typed past, and reuses what came for the next', async () => {
    const alone = openSplit('chunked');
    await alone.query('zz');
    const aloneAsked = new Set(alone.asked);
    for (const afterLoads of [1, 3, 6]) {
      const typed = openSplit('chunked');
      const pieces = (text) => vm.runInContext('searchCompile', typed.context)(text);
      let firstEnded = false;
      typed.context.lookupQuery('report', pieces('report'), () => {}, () => { firstEnded = true; });
      await new Promise((resolve) => {
        const wait = () => (typed.asked.length >= afterLoads ? resolve() : setImmediate(wait));
        wait();
      });
      const before = typed.asked.length;
      const askedBefore = new Set(typed.asked);
      const got = await typed.query('zz');
      // What the first query had in flight comes in; it asks for nothing more.
      for (let i = 0; i < 20; i++) await new Promise(setImmediate);
      const after = typed.asked.slice(before);
      assert.equal(got.complete, true);
      assert.equal(firstEnded, false, 'the query typed past never ends');
      assert.deepEqual(after.filter((file) => !aloneAsked.has(file)), [], `after ${afterLoads} loads: ${after}`);
      assert.deepEqual(after.filter((file) => askedBefore.has(file) && file === 'index.js'), [], 'index.js once');
    }
  });

  it('sifts by lists that cover the whole query, not only its rarest part', async () => {
    // Forty names end in "-0025.c", whose grams are the rarest, eighty begin
    // with "draft-", and one does both; others fill the tree.
    const tail = path.join(work, 'tail');
    fs.mkdirSync(path.join(tail, 'src'), { recursive: true });
    const tails = Array.from({ length: 40 }, (_, i) => `${'bcdefghjkm'[i % 10]}${'nprs'[Math.floor(i / 10)]}q-0025.c`);
    const drafts = Array.from({ length: 80 }, (_, i) => `draft-${String(i + 30).padStart(4, '0')}.txt`);
    const others = Array.from({ length: 200 }, (_, i) => `zz${i}`);
    for (const name of [...tails, ...drafts, ...others, 'draft-0025.c']) fs.writeFileSync(path.join(tail, 'src', name), '');
    execFileSync(program, ['convert', '-q', '--split', '--search', 'src', 'out/page'], { cwd: tail, env: { ...process.env, CORVASEL_INDEX_CAPTIONS: '4' } });
    const page = splitPage(path.join(tail, 'out'), fs.readFileSync(path.join(tail, 'out', 'page.html')));
    const got = await page.query('draft-0025.c');
    assert.deepEqual(got.results.map(([, caption]) => caption), ['draft-0025.c']);
    assert.deepEqual(got.files.filter((file) => /^c\d+\.js$/.test(file)), [page.context.lookupCaptionFile(got.results[0][0])]);
  });

  it('reads a gap far above its chunk\'s mean', async () => {
    // "abc" in 200 names that follow one another, then in one 3,000 names
    // on; names of two characters have no trigram.
    const gap = path.join(work, 'gap');
    fs.mkdirSync(path.join(gap, 'src'), { recursive: true });
    const letters = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789';
    const names = [...Array.from({ length: 200 }, (_, i) => `abc${String(i).padStart(3, '0')}`),
      ...Array.from({ length: 3000 }, (_, i) => letters[i % 62] + letters[Math.floor(i / 62)]), 'zabc'];
    for (const name of names) fs.writeFileSync(path.join(gap, 'src', name), '');
    execFileSync(program, ['convert', '-q', '--split', '--search', 'src', 'out/page'], { cwd: gap });
    const page = splitPage(path.join(gap, 'out'), fs.readFileSync(path.join(gap, 'out', 'page.html')));
    const got = await page.query('abc');
    assert.equal(got.complete, true);
    assert.deepEqual(got.results.map(([, caption]) => caption), [...names.slice(0, 200), 'zabc']);
  });

  it('loads only the buckets of the query\'s trigrams, and the captions of its candidates', async () => {
    const fresh = openSplit('split');
    const got = await fresh.query('\u5e74\u5ea6\u5831\u544a');
    const buckets = got.files.filter((file) => /^s\d+\.\d+\.js$/.test(file));
    assert.ok(buckets.length >= 1 && buckets.length <= 2, `two trigrams, buckets ${buckets}`);
    const isCaptions = (file) => /^c\d+\.js$/.test(file);
    const allCaptions = fs.readdirSync(path.join(work, 'split', fresh.context.PARTSFOLDER)).filter(isCaptions);
    assert.ok(allCaptions.length >= 3, `${allCaptions}`);
    assert.deepEqual(got.files.filter(isCaptions), [fresh.context.lookupCaptionFile(got.results[0][0])]);
    // A query without a character checks every entry, in every file of captions.
    const every = await fresh.query('?');
    assert.equal(every.results.length, fresh.context.lookupInfo.nodes);
    assert.equal(new Set(fresh.asked.filter(isCaptions)).size, allCaptions.length);
  });
});
