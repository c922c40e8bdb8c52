// The page and glyph files that the program itself writes for a real
// folder, opened in the browser. The program is named by CORVASEL_PROGRAM,
// which ctest sets to the built build/corvasel.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { useBrowserRig, transportNames } = require('./page.js');
const { visibleRows, clickConnector, clickCaption, screen, glyphs, columnsOnScreen } = require('./tree-view.js');

const program = process.env.CORVASEL_PROGRAM;
const hostileFile = '"><img src=x onerror=alert(1)>.txt';
const hostileFolder = '\'><svg onload=alert(2)>';

describe('the page the program writes', { skip: program ? false : 'CORVASEL_PROGRAM names no program (ctest sets it)' }, () => {
  const rig = useBrowserRig((root) => {
    const work = path.join(root, 'Work');
    fs.mkdirSync(path.join(work, 'Img'), { recursive: true });
    fs.mkdirSync(path.join(work, hostileFolder));
    fs.writeFileSync(path.join(work, 'Img', 'b.png'), 'b\n');
    fs.writeFileSync(path.join(work, 'a.txt'), 'contents of a.txt\n');
    fs.writeFileSync(path.join(work, hostileFile), 'hostile\n');
    execFileSync(program, ['convert', '--quiet', '--relative', work, 'tree'], { cwd: root, stdio: 'pipe' });
  });

  for (const transport of [0, 1]) {
    it(`draws, opens and links the tree with the program's own glyphs (${transportNames[transport]})`, async () => {
      const { page, context, dialogs, errors } = await rig.open(transport, 'Work/tree.html');
      await clickConnector(page, '{Work}');
      const rows = await visibleRows(page);
      const names = rows.map((r) => r.caption);
      assert.equal(names[1], '{Work}');
      for (const name of ['{Img}', `{${hostileFolder}}`, 'a.txt', hostileFile, 'tree.html']) assert.ok(names.includes(name), name);
      const picture = await screen(page);
      assert.deepEqual(columnsOnScreen(picture, rows[1], glyphs), ['mlastnode']);
      assert.deepEqual(columnsOnScreen(picture, rows.find((r) => r.caption === '{Img}'), glyphs), ['blank', 'pnode']);
      assert.deepEqual(columnsOnScreen(picture, rows[rows.length - 1], glyphs), ['blank', 'lastnode']);
      for (const [caption, contents] of [['a.txt', 'contents of a.txt'], [hostileFile, 'hostile']]) {
        const [popup] = await Promise.all([page.waitForEvent('popup'), clickCaption(page, caption)]);
        await popup.waitForLoadState();
        assert.equal((await popup.textContent('body')).trim(), contents);
        await popup.close();
      }
      assert.equal(await page.locator('[role=tree] img, [role=tree] svg').count(), 0);
      assert.deepEqual(dialogs, []);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});
