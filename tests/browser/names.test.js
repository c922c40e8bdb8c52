// Names that a browser would otherwise show alike or link wrongly, on the
// page the program writes: blanks at the ends, runs of blanks, blanks only,
// controls, a folder that looks like a drive. Each caption shows its name
// distinctly, can be clicked, and opens its own file.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { useBrowserRig } = require('./page.js');
const { visibleRows, clickConnector, clickCaption } = require('./tree-view.js');
const { awkwardNames: cases } = require('./fixtures.js');

const program = process.env.CORVASEL_PROGRAM;

describe('names shown and linked exactly', { skip: program ? false : 'CORVASEL_PROGRAM names no program (ctest sets it)' }, () => {
  const rig = useBrowserRig((root) => {
    const work = path.join(root, 'Work');
    for (const [name] of cases) {
      fs.mkdirSync(path.dirname(path.join(work, name)), { recursive: true });
      fs.writeFileSync(path.join(work, name), `contents of ${JSON.stringify(name)}\n`);
    }
    execFileSync(program, ['convert', '--quiet', '--relative', '--hidden', work, 'tree'], { cwd: root, stdio: 'pipe' });
  });

  it('shows each name distinctly and opens its own file (file://)', async () => {
    const { page, context, dialogs, errors } = await rig.open(0, 'Work/tree.html');
    await clickConnector(page, '{Work}');
    await clickConnector(page, '{c|}');
    const captions = (await visibleRows(page)).map((r) => r.caption);
    for (const [name, caption] of cases) assert.ok(captions.includes(caption), `${JSON.stringify(name)} as ${JSON.stringify(caption)}`);
    assert.equal(new Set(captions).size, captions.length, 'no two captions alike');

    for (const [name, caption] of cases) {
      const width = await page.evaluate((text) => {
        const link = [...document.querySelectorAll('[role=tree] a[target=_blank]')].find((a) => a.textContent === text);
        return link ? link.getBoundingClientRect().width : 0;
      }, caption);
      assert.ok(width >= 6, `${JSON.stringify(caption)} is ${width} px wide`);
      const [popup] = await Promise.all([page.waitForEvent('popup'), clickCaption(page, caption)]);
      await popup.waitForLoadState();
      assert.equal((await popup.textContent('body')).trim(), `contents of ${JSON.stringify(name)}`, JSON.stringify(name));
      await popup.close();
    }
    assert.deepEqual(dialogs, []);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
