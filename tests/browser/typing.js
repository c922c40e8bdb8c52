// Typing into the search field as a reader does, and what the page showed
// and announced meanwhile: the tests of the one page's and the split page's
// search share it.
'use strict';

const LOADING = '\u8f09\u5165\u4e2d';

// In the page: enters each text in turn in one task (keys faster than any
// pause), then waits until the count is final and the live region says
// it. Resolves with the changes of the visible count and of the live
// region, each [milliseconds after the last key, text], and the count.
function typeAndListen([texts, loading]) {
  const field = document.querySelector('[role=search] input');
  const status = document.querySelector('[role=search] [role=status]');
  const region = document.querySelector('[role=search] [aria-live=polite]');
  const shown = [];
  const said = [];
  let typed = 0;
  // Each text the element was given, from the nodes its records added.
  const watch = (element, changes) => new MutationObserver((records) => {
    for (const record of records) {
      const text = record.type === 'characterData' ? record.target.data : [...record.addedNodes].map((node) => node.textContent).join('');
      if (record.type === 'characterData' || record.addedNodes.length) changes.push([performance.now() - typed, text]);
    }
  }).observe(element, { childList: true, characterData: true, subtree: true });
  watch(status, shown);
  watch(region, said);
  field.focus();
  // The times count from the last key.
  texts.forEach((text, i) => {
    if (i === texts.length - 1) typed = performance.now();
    field.value = text;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
  return new Promise((resolve) => {
    const check = () => {
      const final = !status.textContent.includes(loading);
      if (final && region.textContent === status.textContent) {
        // The observers' last records are delivered before this task.
        setTimeout(() => resolve({ shown, said, status: status.textContent }), 0);
        return;
      }
      // Not by frames: a page not drawn at the moment gets none.
      setTimeout(check, 10);
    };
    check();
  });
}

// The prefixes of query, one a key, entered at once; as typeAndListen.
function typeKeys(page, query) {
  const keys = Array.from(query);
  const texts = keys.map((_, i) => keys.slice(0, i + 1).join(''));
  return page.evaluate(typeAndListen, [texts, LOADING]);
}

// The whole query at once, as a paste gives it.
function enterQuery(page, query) {
  return page.evaluate((text) => {
    const field = document.querySelector('[role=search] input');
    field.focus();
    field.value = text;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }, query);
}

module.exports = { LOADING, typeKeys, enterQuery };
