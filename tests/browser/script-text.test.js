// The tree script's text, as the build assembles it for each set of page
// options, survives being put into the page: every line is followed by an
// empty line, inside a script element of a Big5 page.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const os = require('node:os');
const { execFileSync } = require('node:child_process');
const { pageText, pageScriptLines, scriptFeatures, scriptFolder, rootStatement } = require('./page.js');

const modulesFolder = path.join(__dirname, '..', '..', 'resources', 'script');
const modules = fs.readdirSync(modulesFolder).filter((name) => name.endsWith('.js'));
// Every set of options the pieces are made for: none, each, and all together.
const optionSets = [[], ...scriptFeatures().map((feature) => [feature]), scriptFeatures()];
const variants = optionSets.map((options) => ({ name: options.join(' and ') || 'no options', options, lines: pageScriptLines(options) }));
// The script of a page made without options.
const lines = variants[0].lines;

describe('tree script text', () => {
  it('is ASCII with LF line ends only, in every module', () => {
    for (const name of [...modules, 'modules.txt']) {
      const source = fs.readFileSync(path.join(modulesFolder, name), 'utf8');
      assert.match(source, /^[\x09\x0a\x20-\x7e]*$/, name);
      assert.doesNotMatch(source, /\r/, name);
    }
  });

  for (const variant of variants) {
    it(`holds nothing the HTML parser would take for markup inside a script element (${variant.name})`, () => {
      const forbidden = [
        [/<\/script/i, 'would end the script element'],
        [/<script/i, 'would keep a later "</script>" from ending it after a comment opener'],
        [/<!--/, 'opens an escaped section, or is a one-line comment at the start of a line'],
        [/^\s*-->/, 'is a one-line comment at the start of a line'],
      ];
      for (const [index, line] of variant.lines.entries()) {
        for (const [pattern, why] of forbidden) {
          assert.doesNotMatch(line, pattern, `line ${index + 1} ${why}: ${line}`);
        }
      }
    });

    it(`never continues a literal over a line break (${variant.name})`, () => {
      for (const [index, line] of variant.lines.entries()) {
        assert.doesNotMatch(line, /`/, `line ${index + 1} has a template literal`);
        assert.doesNotMatch(line, /\\$/, `line ${index + 1} continues onto the next`);
      }
      // And it still compiles in the page's line form.
      assert.doesNotThrow(() => new vm.Script(variant.lines.join('\r\n\r\n'), { filename: `page script (${variant.name}) in line form` }));
    });
  }

  it('carries no whole-line comments or empty lines, and keeps a "//" inside a string', () => {
    const all = variants[variants.length - 1].lines;
    for (const [index, line] of all.entries()) {
      assert.doesNotMatch(line, /^\s*(\/\/.*)?$/, `line ${index + 1}: ${line}`);
    }
    assert.ok(all.some((line) => line.includes("H: 'http://'")), 'the protocols keep their "//"');
  });

  it('is stripped by the build of whole-line comments and empty lines only', () => {
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'corvasel-script-'));
    try {
      const source = ['// a comment', 'var a = 1;', '', '    // an indented one', "var b = '//x' + 'http://'; // after code", '  \t', "  '// a string';", '// the last line'];
      fs.writeFileSync(path.join(scratch, 'one.js'), source.join('\n') + '\n');
      fs.writeFileSync(path.join(scratch, 'modules.txt'), '# a comment of the list\none.js every\n');
      const out = path.join(scratch, 'out');
      execFileSync(process.env.CMAKE_COMMAND || 'cmake', ['-DMANIFEST=' + path.join(scratch, 'modules.txt'), '-DOUT_DIR=' + out,
        '-DOUT=' + path.join(scratch, 'pieces.cpp'), '-P', path.join(__dirname, '..', '..', 'cmake', 'PageScriptAssemble.cmake')]);
      assert.equal(fs.readFileSync(path.join(out, 'one.js'), 'utf8'), "var a = 1;\nvar b = '//x' + 'http://'; // after code\n  '// a string';\n");
      assert.equal(fs.readFileSync(path.join(out, 'pieces.txt'), 'utf8'), 'every open.js\nevery one.js\nevery close.js\n');
    } finally {
      fs.rmSync(scratch, { recursive: true, force: true });
    }
  });

  it('carries each option\'s code only in the pages made with it', () => {
    const marks = { search: /\bsearchRun\b|USESEARCH/, details: /\bdetailsFigures\b|USEDETAILS/, split: /\btreePart\b|PARTSFOLDER/ };
    assert.deepEqual(Object.keys(marks).sort(), scriptFeatures().sort(), 'a mark for each option');
    for (const variant of variants) {
      for (const [feature, mark] of Object.entries(marks)) {
        assert.equal(mark.test(variant.lines.join('\n')), variant.options.includes(feature), `${feature} in the page script of ${variant.name}`);
      }
    }
    // The tests read the pieces that the program is built with.
    assert.ok(fs.existsSync(path.join(scriptFolder, 'pieces.txt')));
  });

  for (const { name, lines, options } of variants) {
    const text = lines.join('\n') + '\n';
    // A split page's parts call two more, and the script that names its
    // current folder one.
    const partStatements = options.includes('split') ? ['insPart', 'treeCurrentParts', 'treePart'] : [];
    // With the search, the statements of its index's files.
    const indexStatements = options.includes('split') && options.includes('search')
      ? ['searchBucket', 'searchCaptions', 'searchFolders', 'searchIndex', 'searchKeys', 'searchList', 'searchNodes', 'searchOverflow',
        'searchPairs', 'searchQuad']
      : [];
    it(`declares the interface with its defaults and calls the detection routine once (${name})`, () => {
      const context = {};
      // Just enough of a browser for the script's top level to run.
      context.window = context;
      context.navigator = { userAgent: '' };
      context.document = { documentElement: { style: {} } };
      context.alert = (message) => { context.alerted = message; };
      vm.createContext(context);
      const before = new Set(Object.keys(context));
      vm.runInContext(lines.join('\r\n\r\n'), context);
      // Only the names that pages call or assign are global; the rest of the
      // script stays in its own scope.
      assert.deepEqual(Object.keys(context).filter((name) => !before.has(name)).sort(), [
        'HIGHLIGHT', 'ICONPATH', 'PRESERVESTATE', 'STARTALLOPEN', 'TreeDocument', 'TreeFolder', 'USEFRAMES', 'USEICONS',
        'USETEXTLINKS', 'WRAPTEXT', 'gFld', 'gLnk', 'initializeDocument', 'insDoc', 'insFld', 'level0', 'setItemLink',
        'xbBrowser', 'xbDetectBrowser', ...partStatements, ...indexStatements,
      ].sort());
      assert.match(text, /^\(function \(\) \{\n'use strict';$/m);
      const settings = ['USETEXTLINKS', 'STARTALLOPEN', 'USEFRAMES', 'USEICONS', 'WRAPTEXT', 'PRESERVESTATE', 'ICONPATH', 'HIGHLIGHT'];
      assert.deepEqual(settings.map((name) => context[name]), [0, 0, 1, 1, 0, 0, '', 0]);
      for (const name of ['xbDetectBrowser', 'gFld', 'insFld', 'insDoc', 'gLnk', 'setItemLink', 'initializeDocument']) {
        assert.equal(typeof context[name], 'function', name);
      }
      assert.equal(context.xbBrowser.canInsertHTML, false);
      assert.equal(text.match(/xbDetectBrowser\(\)/g).length, 2, 'the routine and the one statement that calls it');
      // insFld hands back the child for the next statements to name; a refused
      // gLnk gives nothing to insert.
      const made = vm.runInContext('level0 = gFld("<b>r</b>", "javascript:undefined"); var folder = gFld("{W}", "javascript:undefined");' +
        ' aux1 = insFld(level0, folder); [folder, aux1, insDoc(aux1, gLnk("B", "a", "a")), insDoc(aux1, gLnk("", "b", "b"))]', context);
      assert.equal(made[1], made[0]);
      assert.ok(made[0] instanceof context.TreeFolder);
      assert.ok(made[2] instanceof context.TreeDocument);
      assert.equal(made[2].link, 'a');
      assert.equal(made[3], undefined);
      assert.match(context.alerted, /gLnk/);
    });
  }
});

describe('browser detection', () => {
  // Stand-ins for engines this machine has no browser of: what each engine
  // offers, and its user agent text, which decides nothing but the version.
  const chromiumUa = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36';
  const cases = [
    ['Gecko', { mozInnerScreenX: 0 }, { webkitAppearance: '' }, 'Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0', 'Linux x86_64',
      { family: 'gecko', version: 128, os: 'unix' }],
    ['Chromium (Qt WebEngine)', { webkitRequestFileSystem() {} }, { webkitAppearance: '' }, chromiumUa, 'Linux x86_64',
      { family: 'chromium', version: 102, os: 'unix' }],
    ['WebKit', {}, { webkitAppearance: '' }, 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 Safari/605.1.15', 'MacIntel',
      { family: 'webkit', version: 17, os: 'mac' }],
    ['an engine named like Chromium but without its features', {}, {}, chromiumUa, 'Win32',
      { family: 'other', version: 0, os: 'windows' }],
  ];
  for (const [name, windowFeatures, styleFeatures, userAgent, platform, expected] of cases) {
    it(`sorts ${name} by what it offers`, () => {
      const context = { ...windowFeatures, navigator: { userAgent, platform }, alert() {}, addEventListener() {} };
      context.window = context;
      const root = { style: styleFeatures, insertAdjacentHTML() {} };
      context.document = { documentElement: root, getElementById() {}, createElement() {} };
      const store = new Map();
      context.localStorage = { setItem: (k, v) => store.set(k, v), removeItem: (k) => store.delete(k) };
      vm.createContext(context);
      vm.runInContext(lines.join('\r\n\r\n'), context);
      const info = context.xbBrowser;
      assert.deepEqual({ family: info.family, version: info.version, os: info.os }, expected);
      // Every one of them can take markup after loading, so all get the lazy tree.
      assert.equal(info.canInsertHTML, true);
      assert.equal(info.canStore, true);
      assert.equal(store.size, 0, 'the storage probe leaves nothing behind');
    });
  }
});

describe('test page assembly', () => {
  it('follows the page format: line form, settings block, root statement, trailer', () => {
    const page = pageText(['aux1 = insFld(level0, gFld("{Work}", "javascript:undefined"))']);
    assert.ok(page.startsWith('<html>\r\n\r\n<head>\r\n\r\n'));
    assert.ok(page.includes(`\r\n\r\n${lines[0]}\r\n\r\n${lines[1]}\r\n\r\n`));
    assert.ok(page.includes('<script language="JavaScript">\r\n\r\n USETEXTLINKS = 1\r\nSTARTALLOPEN = 0\r\nUSEFRAMES = 0\r\nUSEICONS = 0\r\nWRAPTEXT = 1\r\nPRESERVESTATE = 1\r\n\r\n'
      + rootStatement + '\r\naux1 = insFld(level0, gFld("{Work}", "javascript:undefined"))\r\n<!-- tmp123.gc '));
    assert.ok(page.endsWith('</span>\r\n</body>\r\n</html>\r\n\r\n'));
    assert.doesNotMatch(page.replace(/\r\n/g, ''), /[\r\n]/);
  });
});
