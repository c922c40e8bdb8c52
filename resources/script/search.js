// ---- Search (USESEARCH): a field above the tree that finds captions in
// the whole tree, closed folders included, and shows the one chosen.
//
// A caption is matched by the text it shows, its letter case folded as the
// program folds its patterns (searchFoldCase),
// with "?" for any one character and "*" for any run of them. The folded
// texts are made once, while the page is idle after loading, and kept in
// blocks of SEARCH_BLOCK nodes in tree order: one text per block, each
// caption followed by a line end. A block without wide characters stays a
// one-byte text, and a keystroke is one indexOf (or one regular expression
// without repetition) per block, not one call per caption.

var SEARCH_BLOCK = 256;
// Results kept for the list; all of them are counted.
var SEARCH_LIMIT = 10000;
// Height of one result in the list, in pixels, and the list's own height.
var SEARCH_OPTION = 36;
var SEARCH_LIST = 11 * SEARCH_OPTION;
var SEARCH_LOADING = '\u8f09\u5165\u4e2d\u2026';

var searchBlocks = [];
// Nodes whose folded texts are in searchBlocks.
var searchFolded = 0;
var searchField = null;
var searchList = null;
var searchRows = null;
var searchStatus = null;
// The live region that announces the count: a while after the last
// keystroke, then once more when the count is final, so that a reader who
// types hears one count, not each one on the way.
var searchAnnounce = null;
var SEARCH_QUIET = 500;
var searchQuietTimer = 0;
var searchQuiet = false;
var searchAsked = null;
var searchBar = null;
// The query in pieces between its "*": texts, or expressions for pieces
// with "?"; null while the field is empty.
var searchPieces = null;
// The found nodes kept, in tree order, and how many were found in all.
var searchFound = null;
var searchKept = 0;
var searchTotal = 0;
// The result the arrow keys have reached, or -1.
var searchActive = -1;
var searchDrawnFrom = -1;
var searchDrawnTo = -1;
// The end of the last match of searchFind.
var searchMatchEnd = 0;
var searchTemplate = null;

// The references the program's pages use for names; the parser decides
// every other form.
var SEARCH_REFERENCE = /&(?:#([0-9]{1,7})|#[xX]([0-9a-fA-F]{1,6})|(amp|lt|gt|quot|apos|nbsp));/g;
var searchNamed = {amp: '&', lt: '<', gt: '>', quot: '"', apos: '\'', nbsp: '\u00a0'};

// The text of a caption without markup, or null when it has a reference of
// another form, or one whose character the HTML parser would change.
function searchDecodeReferences(html) {
  var plain = true;
  var text = html.replace(SEARCH_REFERENCE, function (all, decimal, hex, name) {
    if (name) {
      return searchNamed[name];
    }
    var code = decimal ? parseInt(decimal, 10) : parseInt(hex, 16);
    if ((code >= 0x20 && code < 0x7f) || (code >= 0xa0 && code < 0xd800) || (code >= 0xe000 && code <= 0x10ffff)) {
      return String.fromCodePoint(code);
    }
    plain = false;
    return all;
  });
  return plain && html.replace(SEARCH_REFERENCE, '').indexOf('&') < 0 ? text : null;
}

// The text a caption shows. Its markup is parsed in an inert template,
// where nothing loads or runs; the text never goes back into markup.
function searchShownText(html) {
  if (html.indexOf('&') < 0 && html.indexOf('<') < 0) {
    return html;
  }
  if (html.indexOf('<') < 0) {
    var decoded = searchDecodeReferences(html);
    if (decoded !== null) {
      return decoded;
    }
  }
  searchTemplate = searchTemplate || document.createElement('template');
  if (!searchTemplate.content) {
    return html.replace(/<[^>]*>/g, '');
  }
  searchTemplate.innerHTML = html;
  var content = searchTemplate.content;
  var hidden = content.querySelectorAll('script, style, template');
  for (var i = 0; i < hidden.length; i++) {
    hidden[i].parentNode.removeChild(hidden[i]);
  }
  var text = content.textContent;
  searchTemplate.innerHTML = '';
  return text;
}

function searchCaptionText(node) {
  return searchShownText(slotCaption[treeSlot[node]]);
}

// Code point to folded code point, from the program's own table
// (CASE_FOLD_RUNS), made on first use.
var searchCaseFolds = null;

function searchCaseTable() {
  if (searchCaseFolds) {
    return searchCaseFolds;
  }
  searchCaseFolds = {};
  var runs = CASE_FOLD_RUNS.split(' ');
  for (var i = 0; i < runs.length; i++) {
    var field = runs[i].split(',');
    var first = parseInt(field[0], 36);
    var count = parseInt(field[1], 36);
    var stride = parseInt(field[2], 36);
    var delta = parseInt(field[3], 36);
    for (var k = 0; k < count; k++) {
      searchCaseFolds[first + k * stride] = first + k * stride + delta;
    }
  }
  return searchCaseFolds;
}

// Letter case folded as the program folds its patterns, not as the
// browser's toLowerCase would (which differs for the micro sign, the long
// s, the dotted capital I and others). The folding never changes a text's
// length, and ASCII folds as toLowerCase folds it.
function searchFoldCase(text) {
  if (!/[^ -~]/.test(text)) {
    return text.toLowerCase();
  }
  var folds = searchCaseTable();
  var out = [];
  for (var i = 0; i < text.length;) {
    var c = text.codePointAt(i);
    i += c > 0xffff ? 2 : 1;
    var folded = folds[c];
    out.push(String.fromCodePoint(folded === undefined ? c : folded));
  }
  return out.join('');
}

// A text as the search compares it. A no-break space shows as a space, and
// a line end would split a caption in two. The final sigma folds as the
// sigma does.
function searchFold(text) {
  var folded = searchFoldCase(text);
  if (folded.indexOf('\u00a0') < 0 && folded.indexOf('\n') < 0) {
    return folded;
  }
  return folded.replace(/[\u00a0\n]/g, ' ');
}

// Folds the next blocks, at least one and then until the deadline when one
// is given (a busy page's overdue call has no time left); true when every
// caption is folded.
function searchFoldBlocks(deadline) {
  var texts = [];
  for (var blocks = 0; searchFolded < treeCount; blocks++) {
    if (deadline && blocks && deadline.timeRemaining() < 1) {
      return false;
    }
    var end = Math.min(treeCount, searchFolded + SEARCH_BLOCK);
    texts.length = 0;
    for (var node = searchFolded; node < end; node++) {
      texts.push(searchFold(searchCaptionText(node)));
    }
    // The empty last text gives the last caption its line end.
    texts.push('');
    searchBlocks.push(texts.join('\n'));
    searchFolded = end;
  }
  return true;
}

function searchFoldWhenIdle() {
  var step = function (deadline) {
    if (!searchFoldBlocks(deadline)) {
      later(step);
    }
  };
  var later = window.requestIdleCallback ? function (run) {
    window.requestIdleCallback(run, {timeout: 1000});
  } : function (run) {
    window.setTimeout(function () {
      var until = Date.now() + 10;
      run({timeRemaining: function () { return until - Date.now(); }});
    }, 0);
  };
  later(step);
}

// The query in its pieces; "*" at either end changes nothing in a search
// for a part of a caption.
function searchCompile(query) {
  var parts = searchFold(query).split('*');
  var pieces = [];
  for (var i = 0; i < parts.length; i++) {
    if (parts[i] === '') {
      continue;
    }
    if (parts[i].indexOf('?') < 0) {
      pieces.push(parts[i]);
    } else {
      // "?" is one character, a whole code point ("u"), never a line end.
      var source = parts[i].replace(/[\\^$.*+?()[\]{}|/]/g, function (c) {
        return c === '?' ? '[^\\n]' : '\\' + c;
      });
      pieces.push(new RegExp(source, 'gu'));
    }
  }
  return pieces;
}

// Where piece next matches text from index from on, or -1; the match's end
// goes to searchMatchEnd.
function searchFind(piece, text, from) {
  if (typeof piece === 'string') {
    var at = text.indexOf(piece, from);
    searchMatchEnd = at + piece.length;
    return at;
  }
  piece.lastIndex = from;
  var match = piece.exec(text);
  if (!match) {
    return -1;
  }
  searchMatchEnd = match.index + match[0].length;
  return match.index;
}

// Where the results come from when not from the captions in the page: an
// object with run(query, pieces), which keeps what it finds with searchKeep
// and shows it as it goes; text(node) and where(node), the
// caption's text and its folders; reveal(node); count(), {total, atLeast};
// and note(), what the status adds to the count (while it still counts, or
// where it could not count all).
var searchSource = null;

function searchKeep(node) {
  if (node === 0) {
    return;
  }
  searchTotal++;
  if (searchKept < SEARCH_LIMIT) {
    searchFound[searchKept++] = node;
  }
}

// Finds the captions of one block that hold the pieces in order. Each piece
// is taken where it first occurs after the one before: if a later piece is
// not in that line then, it is in no later place of that line either.
function searchBlock(block, text, pieces) {
  var line = 0;
  var lineEnd = text.indexOf('\n');
  var from = 0;
  while (from < text.length) {
    var at = pieces.length ? searchFind(pieces[0], text, from) : from;
    if (at < 0) {
      return;
    }
    var end = searchMatchEnd;
    while (lineEnd < at) {
      line++;
      lineEnd = text.indexOf('\n', lineEnd + 1);
    }
    var whole = true;
    for (var k = 1; k < pieces.length && whole; k++) {
      if (searchFind(pieces[k], text, end) < 0) {
        return;
      }
      end = searchMatchEnd;
      whole = end <= lineEnd;
    }
    if (whole) {
      searchKeep(block * SEARCH_BLOCK + line);
    }
    from = lineEnd + 1;
  }
}

// The part of text that the pieces match, as [start, end) in text, found as
// searchBlock finds it; null when they do not match.
function searchSpan(text, pieces) {
  var folded = searchFold(text);
  if (!pieces.length) {
    return [0, 0];
  }
  var start = searchFind(pieces[0], folded, 0);
  if (start < 0) {
    return null;
  }
  for (var k = 1; k < pieces.length; k++) {
    if (searchFind(pieces[k], folded, searchMatchEnd) < 0) {
      return null;
    }
  }
  var end = searchMatchEnd;
  // Each folded place is taken back to the character it came from.
  var from = [];
  var to = [];
  for (var i = 0; i < text.length;) {
    var width = text.codePointAt(i) > 0xffff ? 2 : 1;
    var length = searchFoldCase(text.substr(i, width)).length;
    for (var j = 0; j < length; j++) {
      from.push(i);
      to.push(i + width);
    }
    i += width;
  }
  return end > start ? [from[start], to[end - 1]] : [from[start] || 0, from[start] || 0];
}

// The folders above a node below the root, outermost first, by their names.
function searchPath(node) {
  var names = [];
  for (var up = treeParent[node]; up > 0; up = treeParent[up]) {
    var name = searchCaptionText(up);
    names.push(/^\{.*\}$/.test(name) ? name.slice(1, -1) : name);
  }
  return names.reverse().join('/');
}

// The count, exact or at least so many where a source could not yet tell
// (searchSource.count()); what the source adds to it (while it still
// counts, or where it could not count them all); and how many the list
// keeps of more.
function searchStatusText() {
  if (searchPieces === null) {
    return '';
  }
  var note = searchSource !== null ? searchSource.note() : '';
  var count = searchSource !== null ? searchSource.count() : {total: searchTotal, atLeast: false};
  if (!count.total) {
    return note || '\u6c92\u6709\u7b26\u5408\u7684\u9805\u76ee';
  }
  var text = (count.atLeast ? '\u81f3\u5c11 ' : '') + treeGrouped(count.total) + ' \u9805\u7b26\u5408';
  if (note) {
    return text + '\uff0c' + note;
  }
  return searchKept >= SEARCH_LIMIT && count.total > searchKept ? text + '\uff0c\u5217\u51fa\u524d ' + treeGrouped(searchKept) + ' \u9805' : text;
}

// The visible count, which may change as results come; the live region
// says it once the reader has stopped typing for a while, and again when it
// is final.
function searchSetStatus(text) {
  searchStatus.textContent = text;
  if (searchQuiet && text.indexOf(SEARCH_LOADING) < 0) {
    searchSay(text);
  }
}

function searchSay(text) {
  if (searchAnnounce.textContent !== text) {
    searchAnnounce.textContent = text;
  }
}

function searchWaitForQuiet() {
  searchQuiet = false;
  window.clearTimeout(searchQuietTimer);
  searchQuietTimer = window.setTimeout(function () {
    searchQuiet = true;
    searchSay(searchStatus.textContent);
  }, SEARCH_QUIET);
}

function searchRun() {
  // A keystroke; a run again for parts that came in is none.
  if (searchField.value !== searchAsked) {
    searchAsked = searchField.value;
    searchWaitForQuiet();
  }
  // A split page without an index first loads every folder the search has
  // to look through.
  if (searchSource === null && treeSplit !== null && !treeSplit.loadEverything(searchRun)) {
    searchSetStatus(SEARCH_LOADING);
    return;
  }
  var query = searchField.value;
  searchPieces = query === '' ? null : searchCompile(query);
  searchFound = searchFound || new Int32Array(SEARCH_LIMIT);
  searchKept = 0;
  searchTotal = 0;
  searchActive = -1;
  if (searchPieces !== null && searchSource !== null) {
    searchSource.run(query, searchPieces);
  } else if (searchPieces !== null) {
    searchFoldBlocks(null);
    for (var block = 0; block < searchBlocks.length; block++) {
      searchBlock(block, searchBlocks[block], searchPieces);
    }
  }
  searchField.removeAttribute('aria-activedescendant');
  searchList.scrollTop = 0;
  searchSetStatus(searchStatusText());
  searchRows.style.height = searchKept * SEARCH_OPTION + 'px';
  searchShowList(searchKept > 0);
}

function searchShowList(show) {
  searchList.hidden = !show;
  searchField.setAttribute('aria-expanded', String(show));
  searchDrawnFrom = searchDrawnTo = -1;
  if (show) {
    searchDrawList();
  } else {
    searchRows.textContent = '';
  }
}

// How many results the list holds in all, for aria-setsize: every result
// where the count is exact (no more than the list keeps), -1 (unknown)
// while more may come.
function searchSetSize() {
  var count = searchSource !== null ? searchSource.count() : {total: searchTotal, atLeast: false};
  if (searchKept >= SEARCH_LIMIT) {
    return SEARCH_LIMIT;
  }
  return count.atLeast ? -1 : Math.min(count.total, SEARCH_LIMIT);
}

// One result: its caption with the matched part marked, and its folders.
// Both are text nodes: a name is never read as markup.
function searchOption(index) {
  var node = searchFound[index];
  var option = document.createElement('div');
  option.id = 'cvS' + index;
  option.setAttribute('role', 'option');
  option.setAttribute('aria-selected', String(index === searchActive));
  option.setAttribute('aria-setsize', String(searchSetSize()));
  option.setAttribute('aria-posinset', String(index + 1));
  option.style.top = index * SEARCH_OPTION + 'px';
  var name = document.createElement('div');
  name.className = 'cvName';
  var text = searchSource !== null ? searchSource.text(node) : searchCaptionText(node);
  var span = searchSpan(text, searchPieces);
  if (span && span[1] > span[0]) {
    var mark = document.createElement('mark');
    mark.textContent = text.slice(span[0], span[1]);
    name.appendChild(document.createTextNode(text.slice(0, span[0])));
    name.appendChild(mark);
    name.appendChild(document.createTextNode(text.slice(span[1])));
  } else {
    name.textContent = text;
  }
  var where = document.createElement('div');
  where.className = 'cvWhere';
  where.textContent = searchSource !== null ? searchSource.where(node) : searchPath(node);
  // Both lines may be cut: their tooltips say them whole.
  name.title = text;
  where.title = where.textContent;
  option.appendChild(name);
  option.appendChild(where);
  return option;
}

// Draws the results in and near the list's view, and the active one.
function searchDrawList() {
  var top = searchList.scrollTop;
  var from = Math.max(0, Math.floor(top / SEARCH_OPTION) - 4);
  var to = Math.min(searchKept, Math.ceil((top + (searchList.clientHeight || SEARCH_LIST)) / SEARCH_OPTION) + 4);
  if (from === searchDrawnFrom && to === searchDrawnTo) {
    return;
  }
  searchDrawnFrom = from;
  searchDrawnTo = to;
  var rows = document.createDocumentFragment();
  for (var i = from; i < to; i++) {
    rows.appendChild(searchOption(i));
  }
  if (searchActive >= 0 && (searchActive < from || searchActive >= to)) {
    rows.appendChild(searchOption(searchActive));
  }
  searchRows.textContent = '';
  searchRows.appendChild(rows);
}

function searchSetActive(index) {
  var before = document.getElementById('cvS' + searchActive);
  if (before) {
    before.setAttribute('aria-selected', 'false');
  }
  searchActive = index;
  var top = index * SEARCH_OPTION;
  var view = searchList.clientHeight || SEARCH_LIST;
  if (top < searchList.scrollTop) {
    searchList.scrollTop = top;
  } else if (top + SEARCH_OPTION > searchList.scrollTop + view) {
    searchList.scrollTop = top + SEARCH_OPTION - view;
  }
  searchDrawnFrom = -1;
  searchDrawList();
  document.getElementById('cvS' + index).setAttribute('aria-selected', 'true');
  searchField.setAttribute('aria-activedescendant', 'cvS' + index);
}

function searchMove(step) {
  if (!searchKept) {
    return;
  }
  if (searchList.hidden) {
    searchShowList(true);
  }
  var index = searchActive < 0 ? (step > 0 ? 0 : searchKept - 1) : searchActive + step;
  searchSetActive(Math.max(0, Math.min(searchKept - 1, index)));
}

function searchChoose(index) {
  var node = searchFound[index];
  searchShowList(false);
  if (searchSource !== null) {
    searchSource.reveal(node);
  } else {
    treeReveal(node);
  }
}

function searchOnKey(event) {
  // Keys that an input method is composing with are its own.
  if (event.isComposing || event.keyCode === 229 || event.altKey || event.ctrlKey || event.metaKey) {
    return;
  }
  var page = Math.max(1, Math.floor((searchList.clientHeight || SEARCH_LIST) / SEARCH_OPTION) - 1);
  switch (event.key) {
    case 'ArrowDown':
      searchMove(1);
      break;
    case 'ArrowUp':
      searchMove(-1);
      break;
    case 'PageDown':
      searchMove(page);
      break;
    case 'PageUp':
      searchMove(-page);
      break;
    case 'Enter':
      if (searchKept) {
        searchChoose(searchActive < 0 ? 0 : searchActive);
      }
      break;
    case 'Escape':
      searchField.value = '';
      searchRun();
      break;
    default:
      return;
  }
  event.preventDefault();
}

function searchOnInput(event) {
  if (!event.isComposing) {
    searchRun();
  }
}

function searchOnClick(event) {
  for (var element = event.target; element && element !== searchList; element = element.parentNode) {
    if (element.nodeType === 1 && element.getAttribute('role') === 'option') {
      searchChoose(parseInt(element.id.substring(3), 10));
      return;
    }
  }
}

// "/" anywhere in the page, but not where it is being typed, goes to the field.
function searchOnPageKey(event) {
  if (event.key !== '/' || event.ctrlKey || event.metaKey || event.altKey || event.defaultPrevented || event.isComposing) {
    return;
  }
  var target = event.target;
  if (target && target.nodeType === 1 && (target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName))) {
    return;
  }
  event.preventDefault();
  searchField.focus();
  searchField.select();
}

// The rows of the tree scrolled to with the keyboard stay below the bar,
// which keeps to the top of the window.
function searchKeepRowsBelow() {
  document.documentElement.style.scrollPaddingTop = searchBar.offsetHeight + 'px';
}

function searchStyleText() {
  return [
    '.cvSearch { position: sticky; top: 0; z-index: 1; padding: 4px 0; background-color: white;' +
      ' font-size: 10pt; font-family: verdana, helvetica; text-align: left; }',
    '.cvSearch label { margin-right: 0.5em; }',
    '.cvSearch input { font: inherit; width: 22em; max-width: 60%; }',
    '.cvSearch .cvStatus { margin-left: 0.8em; color: #505050; }',
    '.cvSearch .cvAnnounce { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0);' +
      ' white-space: nowrap; }',
    '.cvSearch .cvResults { position: absolute; left: 0; top: 100%; box-sizing: border-box; width: 40em; max-width: 100%;' +
      ' max-height: ' + SEARCH_LIST + 'px; overflow-y: auto; border: 1px solid #808080; background-color: white; }',
    '.cvSearch .cvResults[hidden] { display: none; }',
    '.cvSearch .cvRows { position: relative; }',
    '.cvSearch [role=option] { position: absolute; left: 0; right: 0; box-sizing: border-box; height: ' + SEARCH_OPTION + 'px;' +
      ' padding: 2px 6px; line-height: 16px; cursor: pointer; }',
    '.cvSearch .cvName, .cvSearch .cvWhere { white-space: pre; overflow: hidden; text-overflow: ellipsis; }',
    '.cvSearch .cvWhere { font-size: 8pt; color: #505050; }',
    '.cvSearch [role=option][aria-selected=true] { background-color: #c0d2ec; }',
    '.cvSearch [role=option]:hover { background-color: #e4ecf7; }',
    '.cvSearch mark { background-color: #ffe27a; color: inherit; }',
    '@media (pointer: coarse) { .cvSearch input { min-height: 28px; } }'
  ].join(' ');
}

// The count shown is a status that announces nothing itself; the region
// beside it, seen by no one, speaks for it.
function searchMakeStatus() {
  searchStatus = document.createElement('span');
  searchStatus.className = 'cvStatus';
  searchStatus.setAttribute('role', 'status');
  searchStatus.setAttribute('aria-live', 'off');
  searchAnnounce = document.createElement('span');
  searchAnnounce.className = 'cvAnnounce';
  searchAnnounce.setAttribute('aria-live', 'polite');
  searchAnnounce.setAttribute('aria-atomic', 'true');
  searchBar.appendChild(searchStatus);
  searchBar.appendChild(searchAnnounce);
}

// The bar above the tree: a labelled field that controls a list of results,
// and a status line that says how many were found.
function searchMakeBar() {
  searchBar = document.createElement('div');
  searchBar.className = 'cvSearch';
  searchBar.setAttribute('role', 'search');
  var label = document.createElement('label');
  label.htmlFor = 'cvFind';
  label.textContent = '\u641c\u5c0b';
  searchField = document.createElement('input');
  searchField.type = 'search';
  searchField.id = 'cvFind';
  searchField.autocomplete = 'off';
  searchField.spellcheck = false;
  searchField.placeholder = '\u540d\u7a31\uff0c\u53ef\u7528 * \u8207 ?\uff08\u6309 / \u5230\u6b64\uff09';
  searchField.setAttribute('role', 'combobox');
  searchField.setAttribute('aria-autocomplete', 'list');
  searchField.setAttribute('aria-expanded', 'false');
  searchField.setAttribute('aria-controls', 'cvFound');
  searchField.setAttribute('aria-keyshortcuts', '/');
  searchList = document.createElement('div');
  searchList.id = 'cvFound';
  searchList.className = 'cvResults';
  searchList.setAttribute('role', 'listbox');
  searchList.setAttribute('aria-label', '\u641c\u5c0b\u7d50\u679c');
  searchList.hidden = true;
  searchRows = document.createElement('div');
  searchRows.className = 'cvRows';
  searchList.appendChild(searchRows);
  searchBar.appendChild(label);
  searchBar.appendChild(searchField);
  searchMakeStatus();
  searchBar.appendChild(searchList);

  searchField.addEventListener('input', searchOnInput, false);
  searchField.addEventListener('compositionend', searchRun, false);
  searchField.addEventListener('keydown', searchOnKey, false);
  searchField.addEventListener('focus', function () {
    if (searchKept && searchList.hidden) {
      searchShowList(true);
    }
  }, false);
  searchBar.addEventListener('focusout', function (event) {
    if (!searchBar.contains(event.relatedTarget)) {
      searchShowList(false);
    }
  }, false);
  // A press in the list keeps the focus in the field.
  searchList.addEventListener('mousedown', function (event) {
    event.preventDefault();
  }, false);
  searchList.addEventListener('click', searchOnClick, false);
  searchList.addEventListener('scroll', searchDrawList, {passive: true});
  document.addEventListener('keydown', searchOnPageKey, false);
  return searchBar;
}


// The field stands above the tree; the captions are folded for it once the
// page has loaded.
function searchPlaceBar() {
  treeArea.parentNode.insertBefore(searchMakeBar(), treeArea);
  searchKeepRowsBelow();
  window.addEventListener('resize', searchKeepRowsBelow, false);
  window.addEventListener('load', searchKeepRowsBelow, false);
  if (document.readyState === 'complete') {
    searchFoldWhenIdle();
  } else {
    window.addEventListener('load', searchFoldWhenIdle, false);
  }
}

treeAddOns.push({
  options: function (options) {
    options.search = treeSetting(window.USESEARCH) && xbBrowser.canInsertHTML;
  },
  styleRules: function () {
    return treeOptions.search ? [searchStyleText()] : [];
  },
  placed: function () {
    if (treeOptions.search) {
      searchPlaceBar();
    }
  },
  // Parts have come in: the captions are folded again, the query run anew.
  changed: function () {
    if (!treeOptions.search) {
      return;
    }
    searchBlocks = [];
    searchFolded = 0;
    if (searchSource === null && searchField && searchField.value !== '') {
      searchRun();
    }
  }
});
