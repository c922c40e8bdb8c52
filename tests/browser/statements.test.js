// A page whose statements never ran (a browser takes a script longer than
// it can hold for an empty one, and may drop the rest of the page with it)
// says so in one line instead of showing an empty page; a page whose
// statements ran shows no such line.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pageText, toBig5, writeGlyphs, useBrowserRig, transportNames } = require('./page.js');
const { sampleStatements, rootCaption } = require('./fixtures.js');

const tooLarge = '\u6b64\u6e05\u55ae\u592a\u5927\uff0c\u9019\u500b\u700f\u89bd\u5668\u7121\u6cd5\u8f09\u5165\u3002';
const bodyScript = '<body>\r\n\r\n \r\n\r\n<script language="JavaScript">\r\n\r\n';
const statementsEnd = '<!-- tmp123.gc ';

// The page with the text of the statements' script element changed by edit;
// without the rest of the page after it where cut is set.
function pageWithStatements(edit, options, cut) {
  const text = pageText(sampleStatements, options);
  const start = text.indexOf(bodyScript) + bodyScript.length;
  const end = text.indexOf(statementsEnd, start);
  assert.ok(start > bodyScript.length && end > start);
  return text.slice(0, start) + edit(text.slice(start, end)) + (cut ? '' : text.slice(end));
}

const cases = [
  // What a browser does with a script too long to hold: reads it as empty.
  { name: 'empty', edit: () => '', errors: 0 },
  { name: 'broken', edit: (statements) => statements.replace('insDoc(aux2', 'insDoc(aux2 ('), errors: 1 },
  { name: 'empty-search', edit: () => '', errors: 0, options: { extraSettings: ['USESEARCH = 1', 'USEDETAILS = 1'] } },
  { name: 'whole', edit: (statements) => statements, errors: 0 },
  // What another browser does: it drops the rest of the page as well. A
  // script element that the page's end cuts short never runs.
  { name: 'empty-and-cut', edit: () => '', errors: 0, cut: true, place: 'BODY' },
  { name: 'half-and-cut', edit: (statements) => statements.slice(0, statements.indexOf('insDoc(aux2') + 20), errors: 0, cut: true, place: 'BODY' },
];

describe('statements that never ran', () => {
  const rig = useBrowserRig((root) => {
    for (const { name, edit, options, cut } of cases) {
      fs.mkdirSync(path.join(root, name));
      writeGlyphs(path.join(root, name));
      fs.writeFileSync(path.join(root, name, 'tree.html'), toBig5(pageWithStatements(edit, options, cut)));
    }
  });

  for (const [transport, transportName] of transportNames.entries()) {
    for (const { name, errors, place = 'TreeviewSpanArea' } of cases) {
      it(`${name} statements over ${transportName}`, async () => {
        const session = await rig.open(transport, `${name}/tree.html`);
        const shown = await session.page.evaluate(() => ({
          lines: [...document.querySelectorAll('.cvTooLarge')].map((line) => [line.textContent, line.getAttribute('role'), line.parentNode.className || line.parentNode.tagName]),
          rows: document.querySelectorAll('[role=treeitem]').length,
          // What shows: the page's heading is for screen readers only.
          text: [...document.body.querySelectorAll('.cvHidden')].reduce((text, hidden) => text.replace(hidden.innerText, ''), document.body.innerText).trim(),
        }));
        assert.equal(session.errors.length, errors, session.errors.join('\n'));
        if (name === 'whole') {
          assert.deepEqual(shown.lines, []);
          assert.ok(shown.rows > 1);
          assert.ok(shown.text.startsWith(rootCaption), shown.text);
        } else {
          // One line in the tree's place, and nothing else on the page.
          assert.deepEqual(shown.lines, [[tooLarge, 'alert', place]]);
          assert.equal(shown.rows, 0);
          assert.equal(shown.text, tooLarge);
        }
        await session.context.close();
      });
    }
  }

  it('says it once, also when the page asks to draw the tree again', async () => {
    const session = await rig.open(0, 'empty/tree.html');
    await session.page.evaluate(() => window.initializeDocument());
    assert.equal(await session.page.locator('.cvTooLarge').count(), 1);
    await session.context.close();
  });
});
