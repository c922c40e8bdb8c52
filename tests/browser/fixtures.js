// The sample tree shared by the browser tests, as the program's generation
// walk writes it (a folder's subfolders come before its own files), and
// what every row of it must show when all folders are open.
'use strict';

// Work holds Img, Arc, Tmp, a.txt, z.txt; so every case occurs: folders
// with entries that are last (Work, Y2021) and not last (Img, Arc, Y2020),
// folders without entries that are last (Q1) and not last (Old, Tmp), and
// documents that are last (c.png, x.txt, z.txt) and not last (b.png, a.txt).
const sampleStatements = [
  'aux1 = insFld(level0, gFld("{Work}", "javascript:undefined"))',
  'aux2 = insFld(aux1, gFld("{Img}", "javascript:undefined"))',
  'aux3 = insFld(aux2, gFld("{Old}", "javascript:undefined"))',
  'insDoc(aux2, gLnk("B", "b.png", "Img/b.png"))',
  'insDoc(aux2, gLnk("B", "c.png", "Img/c.png"))',
  'aux2 = insFld(aux1, gFld("{Arc}", "javascript:undefined"))',
  'aux3 = insFld(aux2, gFld("{Y2020}", "javascript:undefined"))',
  'insDoc(aux3, gLnk("B", "x.txt", "Arc/Y2020/x.txt"))',
  'aux3 = insFld(aux2, gFld("{Y2021}", "javascript:undefined"))',
  'aux4 = insFld(aux3, gFld("{Q1}", "javascript:undefined"))',
  'aux2 = insFld(aux1, gFld("{Tmp}", "javascript:undefined"))',
  'insDoc(aux1, gLnk("B", "a.txt", "a.txt"))',
  'insDoc(aux1, gLnk("B", "z.txt", "z.txt"))',
];

// The files that the document links name, relative to the page.
const sampleFiles = ['Img/b.png', 'Img/c.png', 'Arc/Y2020/x.txt', 'a.txt', 'z.txt'];

// The root's caption, as every test page's root statement gives it.
const rootCaption = 'Vandrel\u4e4b\u6a94\u6848\u6a39\u72c0\u8d85\u9023\u7d50';

// Node number (tree order, root 0), caption, whether a folder, and the
// glyph of each column left of the caption with every folder open:
// ancestor columns outermost first, then the node's own connector.
const sampleRows = [
  [0, rootCaption, true, []],
  [1, '{Work}', true, ['mlastnode']],
  [2, '{Img}', true, ['blank', 'mnode']],
  [3, '{Old}', true, ['blank', 'vertline', 'node']],
  [4, 'b.png', false, ['blank', 'vertline', 'node']],
  [5, 'c.png', false, ['blank', 'vertline', 'lastnode']],
  [6, '{Arc}', true, ['blank', 'mnode']],
  [7, '{Y2020}', true, ['blank', 'vertline', 'mnode']],
  [8, 'x.txt', false, ['blank', 'vertline', 'vertline', 'lastnode']],
  [9, '{Y2021}', true, ['blank', 'vertline', 'mlastnode']],
  [10, '{Q1}', true, ['blank', 'vertline', 'blank', 'lastnode']],
  [11, '{Tmp}', true, ['blank', 'node']],
  [12, 'a.txt', false, ['blank', 'node']],
  [13, 'z.txt', false, ['blank', 'lastnode']],
];

// Folders that have entries, in tree order: the ones a click can open.
const sampleOpenable = ['{Work}', '{Img}', '{Arc}', '{Y2020}', '{Y2021}'];

// Name on disk, and the caption that shows it. Each name has a look-alike
// beside it that must not be the one opened.
const awkwardNames = [
  ['report ', 'report\u2423'],
  ['report', 'report'],
  [' lead', '\u2423lead'],
  ['lead', 'lead'],
  [' ', '\u2423'],
  ['   ', '\u2423\u2423\u2423'],
  ['. ', '.\u2423'],
  ['a  b', 'a \u00A0b'],
  ['a b', 'a b'],
  ['a\tb', 'a\u2409b'],
  ['a\nb', 'a\u240Ab'],
  ['a\rb', 'a\u240Db'],
  ['del\x7F', 'del\u2421'],
  ['c|/x', 'x'],
];

module.exports = { rootCaption, sampleStatements, sampleFiles, sampleRows, sampleOpenable, awkwardNames };
