// The page on a phone, a tablet, a desktop and at 200 % zoom (Chromium's
// device emulation): laid out at the device's width, nothing to scroll
// sideways, long names wrapped, the details below the name where the window
// is narrow, and under a finger rows and tap targets of 24 pixels at least,
// while a desktop keeps its 22-pixel rows and 16 x 22 glyphs. Each screen's
// picture goes to CORVASEL_SCREENSHOTS (ctest: the build's
// tests/browser/screenshots).
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { writePage, useBrowserRig } = require('./page.js');
const { painted } = require('./tree-view.js');
const { longNames, readerStatements, readerFiles } = require('./readers-fixture.js');

const shots = process.env.CORVASEL_SCREENSHOTS || path.join(os.tmpdir(), 'corvasel-screenshots');

// Width, height, device, and whether the window is narrow enough for the
// details to go below the names.
const screens = [
  { name: 'phone-375', width: 375, height: 667, device: { isMobile: true, hasTouch: true, deviceScaleFactor: 2 }, coarse: true, narrow: true },
  { name: 'tablet-768', width: 768, height: 1024, device: { isMobile: true, hasTouch: true, deviceScaleFactor: 2 }, coarse: true, narrow: false },
  { name: 'desktop-1280', width: 1280, height: 800, device: {}, coarse: false, narrow: false },
  // A 1280-pixel desktop at 200 % zoom.
  { name: 'zoom-200', width: 640, height: 400, device: { deviceScaleFactor: 2 }, coarse: false, narrow: false },
];

// Everything the checks measure, in CSS pixels.
const measure = (page) => page.evaluate(() => {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height };
  };
  const rows = [...document.querySelectorAll('[role=treeitem]')].map((row) => {
    const caption = row.lastElementChild;
    const lines = [...caption.getClientRects()];
    const knot = row.querySelector('.cvKnot');
    const details = row.querySelector('.cvDetails');
    return {
      caption: caption.textContent,
      row: box(row),
      captionBox: box(caption),
      captionRight: Math.max(...lines.map((line) => line.right)),
      knot: knot ? box(knot) : null,
      details: details ? box(details) : null,
      fontSize: parseFloat(getComputedStyle(caption).fontSize),
    };
  });
  return {
    innerWidth,
    scale: window.visualViewport ? visualViewport.scale : 1,
    scrollWidth: document.documentElement.scrollWidth,
    coarse: matchMedia('(pointer: coarse)').matches,
    field: box(document.getElementById('cvFind')),
    rows,
  };
});

async function openByKnot(page, caption) {
  const where = await page.evaluate((wanted) => {
    const row = [...document.querySelectorAll('[role=treeitem]')].find((item) => item.lastElementChild.textContent === wanted);
    const knot = row.querySelector('.cvKnot').getBoundingClientRect();
    return { x: knot.right - 8, y: knot.top + 11 };
  }, caption);
  await page.mouse.click(where.x, where.y);
  await painted(page);
}

describe('the page on phones, tablets, desktops and at zoom', () => {
  const rig = useBrowserRig((root) => {
    writePage(path.join(root, 'one'), 'tree.html', readerStatements, { extraSettings: ['USESEARCH = 1', 'USEDETAILS = 1'] });
    for (const file of readerFiles) fs.writeFileSync(path.join(root, 'one', file), 'contents\n');
  });

  for (const screen of screens) {
    it(`lays out at ${screen.name} with nothing to scroll sideways and targets to fit the pointer`, async (t) => {
      const { page, context, errors } = await rig.open(0, 'one/tree.html', { viewport: { width: screen.width, height: screen.height }, device: screen.device });
      await openByKnot(page, '{Work}');
      await openByKnot(page, '{Img}');
      const seen = await measure(page);
      // What the screen shows (a full-page picture would lay the page out anew).
      fs.mkdirSync(shots, { recursive: true });
      const picture = path.join(shots, `${screen.name}.png`);
      await page.screenshot({ path: picture });
      t.diagnostic(`screenshot: ${picture}`);
      // The device's own width, at the scale of one.
      assert.equal(seen.innerWidth, screen.width);
      assert.equal(seen.scale, 1);
      assert.equal(seen.coarse, screen.coarse);
      assert.ok(seen.scrollWidth <= screen.width, `the page is ${seen.scrollWidth} wide`);
      assert.equal(seen.rows.length, 1 + readerStatements.length);
      for (const row of seen.rows) {
        assert.ok(row.captionRight <= screen.width + 0.5, `${row.caption.slice(0, 20)} reaches ${row.captionRight}`);
        assert.ok(row.fontSize >= 13, `${row.caption.slice(0, 20)}: ${row.fontSize} px`);
        if (row.details) {
          assert.ok(row.details.right <= screen.width + 0.5, `${row.caption.slice(0, 20)}'s details reach ${row.details.right}`);
          if (screen.narrow) assert.ok(row.details.top >= row.captionBox.bottom - 1, `${row.caption.slice(0, 20)}'s details stand beside it`);
          else assert.ok(row.details.left >= row.captionRight, `${row.caption.slice(0, 20)}'s details run under it`);
        }
      }
      // Long names wrap, inside their row.
      for (const name of longNames) {
        const row = seen.rows.find((r) => r.caption === name.replace('&amp;', '&'));
        assert.ok(row.captionBox.height > 24 + (screen.coarse ? 8 : 0), `${name.slice(0, 10)} in one line, ${row.captionBox.height} high`);
      }
      const work = seen.rows.find((r) => r.caption === '{Work}');
      if (screen.coarse) {
        for (const row of seen.rows.slice(1)) {
          assert.ok(row.row.height >= 24, `${row.caption.slice(0, 20)}'s row is ${row.row.height} high`);
          assert.ok(row.captionBox.height >= 24 && row.captionBox.width >= 24, `${row.caption.slice(0, 20)}'s caption is ${row.captionBox.width} x ${row.captionBox.height}`);
          assert.ok(row.knot.width >= 24 && row.knot.height >= 24, `${row.caption.slice(0, 20)}'s glyph is ${row.knot.width} x ${row.knot.height}`);
        }
        assert.ok(seen.field.height >= 24, `the search field is ${seen.field.height} high`);
      } else {
        assert.equal(work.row.height, 22);
        assert.deepEqual([work.knot.width, work.knot.height], [16, 22]);
      }
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('opens a folder at a tap beside its glyph, within the glyph\'s target', async () => {
    const { page, context } = await rig.open(0, 'one/tree.html', { viewport: { width: 375, height: 667 }, device: screens[0].device });
    const where = await page.evaluate(() => {
      const knot = document.querySelector('#cvI1 .cvKnot').getBoundingClientRect();
      return { x: knot.left + 4, y: knot.bottom - 2, glyphLeft: knot.right - 16 };
    });
    // Left of the 16-pixel glyph, and below its 22 pixels.
    assert.ok(where.x < where.glyphLeft);
    await page.touchscreen.tap(where.x, where.y);
    await painted(page);
    assert.equal(await page.evaluate(() => document.getElementById('cvI1').getAttribute('aria-expanded')), 'true');
    await context.close();
  });
});
