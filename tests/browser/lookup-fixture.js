// The tree and the queries that the tests of the split page's index share:
// names in several scripts, letters whose case folds differ by rule,
// blanks, a control and a stray byte; a page of it as one page and split.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

// Two top folders: Small, whose entries the page carries, and Work, in
// parts of at most PART_ENTRIES entries.
const PART_ENTRIES = 8;
const tree = {
  Small: { 'a.txt': '', 'report small.txt': '' },
  Work: {
    '\u6587\u4ef6': {
      '\u5831\u544a\u8349\u7a3f': { '\u7b2c\u4e8c\u7248\u5831\u544a.doc': '' },
      '\u5e74\u5ea6\u5831\u544a.txt': '',
    },
    'Caf\u00e9': { 'CAF\u00c9 menu.txt': '', 'na\u00efve.txt': '', '\ud835\udcb3.txt': '' },
    Many: Object.fromEntries(Array.from({ length: 30 }, (_, i) => [`item ${String(i).padStart(3, '0')} report.txt`, ''])),
    'a&b.txt': '',
    'Stra\u00dfe.TXT': '',
    '\u0130stanbul.txt': '',
    '\u039f\u0394\u039f\u03a3.txt': '',
    '\u017fome.txt': '',
    'some.txt': '',
    '\u00b5-meter.txt': '',
    '\u03bc-meter.txt': '',
    'Kelvin \u212a.txt': '',
    '  two  spaces  ': '',
    'tab\there.txt': '',
    'SS and \u00df.txt': '',
    'x<y>.txt': '',
  },
};

function makeTree(folder, entries) {
  fs.mkdirSync(folder, { recursive: true });
  for (const [name, content] of Object.entries(entries)) {
    if (typeof content === 'string') fs.writeFileSync(path.join(folder, name), content);
    else makeTree(path.join(folder, name), content);
  }
}

const queries = [
  '\u5831\u544a', '\u5e74\u5ea6\u5831\u544a', 'caf\u00e9', 'CAF\u00c9 M', 'cafe', 'NA\u00cfVE', '?.txt', '??.txt', '\ud835\udcb3.t',
  'stra*.t?t', '*ss*', '\u0130ST', 'stanbul', '\u039f\u0394\u039f\u03a3', '\u03bf\u03b4\u03bf\u03c3', '\u017fom', 'SOME',
  '\u00b5-m', '\u03bc-M', '\u039c-METER', 'kelvin k', 'n \u212a.', 'two  sp', 'two sp', '\u2423\u2423two', 'es\u2423', 'tab\u2409',
  '\u00df.t', 'ss and', 'report', 'item 01', 'item 017 report', 'item*7*rep', 'em 0?? rep', '*', '{', 'many}', '{many}', 'x<y',
  '\ufffd', 'zzz', 'a', 'e*o', 'zq', 'e', '?', '**', '\u212a', '\u00b5', 'y>', '\u5831',
];

// The tree in work/src, and its pages: work/one/page.html (--search),
// work/split/page.html (--split --search) and work/chunked/page.html, whose
// index's lists are cut into chunks of a node or two and whose characters
// and pairs with more than two nodes have lists of their own. Their files
// of captions hold eight captions and four.
function writeTrees(work, program) {
  makeTree(path.join(work, 'src'), tree);
  fs.writeFileSync(Buffer.concat([Buffer.from(path.join(work, 'src', 'Work') + '/'), Buffer.from([0x73, 0xff, 0x2e, 0x74])]), '');
  const run = (args, extra = {}) => execFileSync(program, ['convert', '-q', ...args], { cwd: work, env: { ...process.env, ...extra } });
  run(['--search', 'src/Small', 'src/Work', 'one/page']);
  run(['--split', '--search', 'src/Small', 'src/Work', 'split/page'], { CORVASEL_PART_ENTRIES: String(PART_ENTRIES), CORVASEL_INDEX_CAPTIONS: '8' });
  run(['--split', '--search', 'src/Small', 'src/Work', 'chunked/page'],
    { CORVASEL_PART_ENTRIES: String(PART_ENTRIES), CORVASEL_INDEX_CHUNK: '1', CORVASEL_INDEX_INLINE: '2', CORVASEL_INDEX_CAPTIONS: '4' });
}

module.exports = { PART_ENTRIES, queries, writeTrees };
