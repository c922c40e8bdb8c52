// The one page in Firefox, from file:// and over http: the sample tree
// draws its rows with the exact glyphs, its folders open on a click, its
// links open their files; the page the program writes shows awkward and
// Big5 names exactly and opens each one's own file.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { writeSamplePage, useBrowserRig, transportNames } = require('./page.js');
const { geckoPopup } = require('./gecko.js');
const { sampleFiles, sampleRows, sampleOpenable, awkwardNames } = require('./fixtures.js');
const { visibleRows, clickConnector, clickCaption, screen, glyphs, columnsOnScreen } = require('./tree-view.js');

const program = process.env.CORVASEL_PROGRAM;

// Names whose Big5 form has a second byte that is a backslash or another
// ASCII character, which a page read in the wrong encoding would mangle.
const big5Names = [['\u8a31\u529f\u84cb.txt', '\u8a31\u529f\u84cb.txt'], ['\u4e2d\u6587 \u540d', '\u4e2d\u6587 \u540d']];

async function bodyText(page) {
  return (await page.evaluate(() => document.body.textContent)).trim();
}

// Files with these names, and a page of them that the program writes.
const names = [...awkwardNames, ...big5Names];

function writeNamesPage(root) {
  const work = path.join(root, 'Work');
  for (const [name] of names) {
    fs.mkdirSync(path.dirname(path.join(work, name)), { recursive: true });
    fs.writeFileSync(path.join(work, name), `contents of ${JSON.stringify(name)}\n`);
  }
  execFileSync(program, ['convert', '--quiet', '--relative', '--hidden', work, 'tree'], { cwd: root, stdio: 'pipe' });
}

describe('the one page in Firefox', () => {
  const rig = useBrowserRig((root) => {
    writeSamplePage(path.join(root, 'sample'));
    if (program) writeNamesPage(root);
  }, { browser: 'firefox' });

  for (const transport of [0, 1]) {
    it(`draws every row, opens every folder and follows every link (${transportNames[transport]})`, async () => {
      const { page, context, dialogs, errors } = await rig.open(transport, 'sample/tree.html');
      const first = await visibleRows(page);
      assert.deepEqual(first.map((r) => [r.caption, r.expanded]), [[sampleRows[0][1], 'true'], ['{Work}', 'false']]);
      assert.deepEqual(columnsOnScreen(await screen(page), first[1], glyphs), ['plastnode']);

      for (const caption of sampleOpenable) await clickConnector(page, caption);
      const rows = await visibleRows(page);
      assert.deepEqual(rows.map((r) => r.caption), sampleRows.map(([, caption]) => caption));
      const picture = await screen(page);
      for (const [index, [, caption, , columns]] of sampleRows.entries()) {
        assert.deepEqual(columnsOnScreen(picture, rows[index], glyphs), columns, caption);
      }

      for (const file of sampleFiles) {
        const popup = await geckoPopup(page, () => clickCaption(page, path.basename(file)));
        assert.equal(popup.url(), rig.address(transport, path.join('sample', file)));
        // Firefox shows a .png that is no picture as a broken one, without text.
        if (file.endsWith('.txt')) assert.equal(await bodyText(popup), `contents of ${file}`);
        await popup.close();
      }
      assert.deepEqual(dialogs, []);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  // Over http a name without a known extension comes as a download, which
  // opens no page: there the page itself fetches each link.
  for (const transport of [0, 1]) {
    it(`shows each name distinctly and links its own file (${transportNames[transport]})`,
      { skip: program ? false : 'CORVASEL_PROGRAM names no program (ctest sets it)' }, async () => {
        const { page, context, dialogs, errors } = await rig.open(transport, 'Work/tree.html');
        await clickConnector(page, '{Work}');
        await clickConnector(page, '{c|}');
        const captions = (await visibleRows(page)).map((r) => r.caption);
        for (const [name, caption] of names) assert.ok(captions.includes(caption), `${JSON.stringify(name)} as ${JSON.stringify(caption)}`);
        assert.equal(new Set(captions).size, captions.length, 'no two captions alike');

        for (const [name, caption] of names) {
          let text;
          if (transport === 0) {
            const popup = await geckoPopup(page, () => clickCaption(page, caption));
            text = await bodyText(popup);
            await popup.close();
          } else {
            text = await page.evaluate(async (shown) => {
              const link = [...document.querySelectorAll('[role=tree] a[target=_blank]')].find((a) => a.textContent === shown);
              return (await (await fetch(link.href)).text()).trim();
            }, caption);
          }
          assert.equal(text, `contents of ${JSON.stringify(name)}`, JSON.stringify(name));
        }
        assert.deepEqual(dialogs, []);
        assert.deepEqual(errors, []);
        await context.close();
      });
  }
});
