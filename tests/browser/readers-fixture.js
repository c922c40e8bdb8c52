// A small tree with figures for the details column and names that are hard
// to lay out, for the tests of the page on phones, at zoom and for
// assistive technology.
'use strict';

// Names without a place to break: one long run of letters, and one of
// letters and signs (its "&" written as the program writes it).
const longNames = ['x'.repeat(240), `a${'b'.repeat(120)}#c${'d'.repeat(60)}%?&amp;.txt`];

const time = '2024-05-01T12:34:56+08:00';
const readerStatements = [
  'aux1 = insFld(level0, gFld("{Work}", "javascript:undefined", 5, 4096, "4.0K"))',
  'aux2 = insFld(aux1, gFld("{Img}", "javascript:undefined", 2, 2560, "2.5K"))',
  `insDoc(aux2, gLnk("B", "b.png", "b.png", 1024, "1.0K", "${time}"))`,
  `insDoc(aux2, gLnk("B", "c.png", "c.png", 1536, "1.5K", "${time}"))`,
  ...longNames.map((name, i) => `insDoc(aux1, gLnk("B", "${name}", "long${i}.txt", 12, "12", "${time}"))`),
  `insDoc(aux1, gLnk("B", "z.txt", "z.txt", 999, "999", "${time}"))`,
];

// The files that the links name, beside the page.
const readerFiles = ['b.png', 'c.png', 'long0.txt', 'long1.txt', 'z.txt'];

module.exports = { longNames, readerStatements, readerFiles };
