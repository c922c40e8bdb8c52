// Names that look like markup, pages without JavaScript, and the option
// flags of gLnk, refused ones included.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { writePage, useBrowserRig, transportNames } = require('./page.js');
const { sampleStatements } = require('./fixtures.js');
const { visibleRows, clickConnector, clickCaption } = require('./tree-view.js');

const noscriptSentence = 'A tree for site navigation will open here if you enable JavaScript in your browser.';

// Raw names, and the statements as the program writes them: captions
// HTML-escaped, links escaped for the script's string literal.
const hostileFolder = '"><img src=x onerror=alert(1)>';
const hostileSubfolder = '\'><svg onload=alert(4)>';
const hostileDocument = '"><img src=x onerror=alert(2)>.txt';
const quotedDocument = 'it\'s "q" & <b>bold</b> \'><script>alert(3)</script>.txt';
const hostileStatements = [
  'aux1 = insFld(level0, gFld("{&quot;&gt;&lt;img src=x onerror=alert(1)&gt;}", "javascript:undefined"))',
  'aux2 = insFld(aux1, gFld("{&#39;&gt;&lt;svg onload=alert(4)&gt;}", "javascript:undefined"))',
  'insDoc(aux2, gLnk("B", "&quot;&gt;&lt;img src=x onerror=alert(2)&gt;.txt", "\\x22>\\x3Cimg src=x onerror=alert(2)>.txt"))',
  'insDoc(aux1, gLnk("B", "&quot;&gt;&lt;img src=x onerror=alert(2)&gt;.txt", "\\"><img src=x onerror=alert(2)>.txt"))',
  'insDoc(aux1, gLnk("B", "it&#39;s &quot;q&quot; &amp; &lt;b&gt;bold&lt;/b&gt; &#39;&gt;&lt;script&gt;alert(3)&lt;/script&gt;.txt", "it\\\'s \\"q\\" & \\x3Cb>bold\\x3C/b> \\\'>\\x3Cscript>alert(3)\\x3C/script>.txt"))',
];

// First letter: the window; second letter: a protocol before the link.
const flagCases = [
  ['B', '_blank', 'doc.txt'],
  ['P', '_parent', 'doc.txt'],
  ['R', 'basefrm', 'doc.txt'],
  ['S', '_self', 'doc.txt'],
  ['T', '_top', 'doc.txt'],
  ['BH', '_blank', 'http://doc.txt'],
  ['SS', '_self', 'https://doc.txt'],
  ['BF', '_blank', 'ftp://doc.txt'],
  ['TM', '_top', 'mailto:doc.txt'],
  ['BN', '_blank', 'news:doc.txt'],
  ['BL', '_blank', 'file:///doc.txt'],
  ['BX', '_blank', 'doc.txt'],
  ['X', '_blank', 'doc.txt'],
];

describe('safety and option flags', () => {
  const rig = useBrowserRig((root) => {
    writePage(path.join(root, 'sample'), 'tree.html', sampleStatements);
    writePage(path.join(root, 'hostile'), 'tree.html', hostileStatements);
    writePage(path.join(root, 'hostile-open'), 'tree.html', hostileStatements, { settings: { STARTALLOPEN: 1 } });
    for (const folder of ['hostile', 'hostile-open']) fs.writeFileSync(path.join(root, folder, hostileDocument), 'hostile\n');
    writePage(path.join(root, 'flags'), 'tree.html', [
      'aux1 = insFld(level0, gFld("{Work}", "javascript:undefined"))',
      'insDoc(aux1, gLnk("", "empty.txt", "empty.txt"))',
      ...flagCases.map(([flags]) => `insDoc(aux1, gLnk("${flags}", "${flags}", "doc.txt"))`),
      'insDoc(aux1, gLnk(5, "number.txt", "number.txt"))',
      'insDoc(aux1, gLnk(0, "zero.txt", "zero.txt"))',
    ], { settings: { STARTALLOPEN: 1 } });
  });

  for (const [transport, folder] of [[0, 'hostile'], [1, 'hostile'], [0, 'hostile-open']]) {
    it(`shows names that look like markup as text and runs nothing (${folder}, ${transportNames[transport]})`, async () => {
      const { page, context, dialogs, errors } = await rig.open(transport, `${folder}/tree.html`);
      if (folder === 'hostile') {
        await clickConnector(page, `{${hostileFolder}}`);
        await clickConnector(page, `{${hostileSubfolder}}`);
      }
      const rows = await visibleRows(page);
      assert.deepEqual(rows.slice(1).map((r) => r.caption),
        [`{${hostileFolder}}`, `{${hostileSubfolder}}`, hostileDocument, hostileDocument, quotedDocument]);
      assert.equal(await page.locator('[role=tree] img, [role=tree] svg, [role=tree] script, [role=tree] b').count(), 1, 'only the root caption\'s <b>');
      const links = await page.locator('[role=tree] a[target=_blank]').evaluateAll((all) => all.map((a) => a.getAttribute('href')));
      assert.deepEqual(links, ['"><img src=x onerror=alert(2)>.txt', '"><img src=x onerror=alert(2)>.txt',
        'it\'s "q" & <b>bold</b> \'><script>alert(3)</script>.txt']);
      // Following such a link opens the file of that name.
      const [popup] = await Promise.all([page.waitForEvent('popup'), clickCaption(page, hostileDocument)]);
      await popup.waitForLoadState();
      assert.equal((await popup.textContent('body')).trim(), 'hostile');
      assert.equal(decodeURIComponent(new URL(popup.url()).pathname.split('/').pop()), '"><img src=x onerror=alert(2)>.txt');
      await popup.close();
      await page.waitForTimeout(100);
      assert.deepEqual(dialogs, []);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  for (const transport of [0, 1]) {
    it(`shows only the noscript sentence with JavaScript off (${transportNames[transport]})`, async () => {
      const { page, context } = await rig.open(transport, 'sample/tree.html', { javaScriptEnabled: false });
      assert.equal((await page.innerText('body')).trim(), noscriptSentence);
      assert.equal(await page.locator('[role=tree]').count(), 0);
      await context.close();
    });
  }

  it('refuses empty or number option flags with an alert and makes no node; honours the letters', async () => {
    const { page, context, dialogs, errors } = await rig.open(0, 'flags/tree.html');
    assert.equal(dialogs.length, 3);
    for (const message of dialogs) assert.match(message, /gLnk/);
    const rows = await visibleRows(page);
    assert.deepEqual(rows.slice(2).map((r) => r.caption), flagCases.map(([flags]) => flags));
    const links = await page.locator('[role=treeitem]:not([aria-level="1"]) a')
      .evaluateAll((all) => all.map((a) => [a.textContent, a.getAttribute('target'), a.getAttribute('href')]));
    // A folder's caption that leads nowhere carries no link.
    assert.deepEqual(links, [['{Work}', '_top', null], ...flagCases]);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
