// Reads and works the drawn tree the way a user meets it: rows found by
// their accessibility roles, clicks at the places where the glyphs and
// captions are drawn, glyphs read from the screen.
'use strict';

const { readPng, glyphAt, glyph } = require('./page.js');

// The rows in the page, in order: caption, depth (the root 0, from
// aria-level), aria-expanded, and geometry of the row and of its caption.
// The tree draws the rows near the window's view, so a long tree may have
// more rows than these.
async function visibleRows(page) {
  return page.evaluate(() => {
    const tree = document.querySelector('[role=tree]');
    const treeLeft = tree.getBoundingClientRect().left;
    const rows = [];
    for (const item of document.querySelectorAll('[role=treeitem]')) {
      if (!item.getClientRects().length) continue;
      const caption = item.querySelector('a, span');
      const depth = Number(item.getAttribute('aria-level')) - 1;
      const box = item.getBoundingClientRect();
      const captionBox = caption.getBoundingClientRect();
      rows.push({
        caption: caption.textContent,
        depth,
        expanded: item.getAttribute('aria-expanded'),
        top: Math.round(box.top),
        treeLeft: Math.round(treeLeft),
        captionLeft: Math.round(captionBox.left),
        captionTag: caption.tagName,
      });
    }
    return rows;
  });
}

// Waits until the browser has painted what the last action changed: a user
// clicks on what is on the screen.
async function painted(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// Waits until fn(arg) holds in the page. Playwright and puppeteer pass an
// argument to waitForFunction in different places; this asks the same of
// both.
async function waitUntil(page, fn, arg, { timeout = 30000 } = {}) {
  const end = Date.now() + timeout;
  while (!(await page.evaluate(fn, arg))) {
    if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${fn}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Reloads the page until what `read(page)` finds is `expected`, at most five
// times; returns what the last reload showed. A browser may hand what a page
// stored on to its store in its own time: a reload at once can still read the
// state from before the last click (on a busy machine it does), a later one
// reads what was kept.
async function visitUntil(page, visit, read, expected) {
  const { isDeepStrictEqual } = require('node:util');
  for (let tries = 1; ; tries++) {
    await visit();
    const shown = await read(page);
    if (tries === 5 || isDeepStrictEqual(shown, expected)) return shown;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

async function reloadUntil(page, read, expected) {
  return visitUntil(page, () => page.reload(), read, expected);
}

// As reloadUntil, for a page visited again at its address.
async function gotoUntil(page, address, read, expected) {
  return visitUntil(page, () => page.goto(address), read, expected);
}

async function rowOf(page, caption) {
  await painted(page);
  const row = (await visibleRows(page)).find((r) => r.caption === caption);
  if (!row) throw new Error(`no row "${caption}" in view`);
  return row;
}

// A mouse click on the middle of a row's own connector glyph.
async function clickConnector(page, caption) {
  const row = await rowOf(page, caption);
  await page.mouse.click(row.treeLeft + 16 * (row.depth - 1) + 8, row.top + 11);
}

async function clickCaption(page, caption) {
  const row = await rowOf(page, caption);
  await page.mouse.click(row.captionLeft + 3, row.top + 11);
}

// Row heights from the tops of consecutive rows (the last one from its box).
async function rowHeights(page) {
  return page.evaluate(() => {
    const items = [...document.querySelectorAll('[role=treeitem]')].filter((i) => i.getClientRects().length);
    return items.map((item, i) => {
      const top = item.getBoundingClientRect().top;
      const next = items[i + 1];
      if (next && item.contains(next)) return next.getBoundingClientRect().top - top;
      if (next) return next.getBoundingClientRect().top - top;
      return item.getBoundingClientRect().height;
    });
  });
}

// The captions of the rows in view, in order.
async function captions(page) {
  return (await visibleRows(page)).map((r) => r.caption);
}

async function screen(page) {
  return readPng(await page.screenshot());
}

// The picture of each glyph the tree draws, by name, for columnsOnScreen.
const glyphs = Object.fromEntries(['blank', 'vertline', 'node', 'lastnode', 'pnode', 'plastnode', 'mnode', 'mlastnode']
  .map((name) => [name, glyph(`ftv2${name}.bmp`)]));

// The glyph names ('node', 'blank', ...) drawn left of a row's caption, read
// from the screen and matched against the glyph files the page uses.
function columnsOnScreen(picture, row, glyphs, y = row.top) {
  const names = [];
  for (let column = 0; column < row.depth; column++) {
    const seen = glyphAt(picture, row.treeLeft + 16 * column, y);
    const match = Object.keys(glyphs).find((name) => glyphs[name] === seen);
    names.push(match || `unknown:\n${seen}`);
  }
  return names;
}

module.exports = { painted, waitUntil, reloadUntil, gotoUntil, visibleRows, captions, rowOf, clickConnector, clickCaption, rowHeights, screen, glyphs, columnsOnScreen };
