// Corvasel page script: browser detection, then the folder tree.
//
// The page carries every line of this file inside a script element, each
// line followed by an empty one. So the file stays ASCII, never breaks a
// line inside a literal, and holds nothing the HTML parser could read as
// the end of the script element or the start of a comment.
//
// Everything lives in one strict-mode scope. Only the names that the page's
// statements call or assign are put on window: the node constructors, the
// statement functions, the detection routine and its result, the settings
// (the page's settings block assigns them after this script, so they are
// read from window when the tree is drawn) and level0. The statements'
// auxN variables are the page's own globals, made by its assignments.

(function () {
'use strict';


// Sorts the browser by engine family, version and operating system, and
// finds out what it can do. The tree decides by capability alone: family
// and version are for information and never switch a feature off.
function xbDetectBrowser() {
  var nav = window.navigator || {};
  var ua = String(nav.userAgent || '');
  var root = document.documentElement;
  var style = (root && root.style) || {};
  var info = {
    family: 'other',
    version: 0,
    os: 'other',
    canInsertHTML: false,
    canStore: false
  };

  // Each engine keeps its own prefixed properties; Gecko also knows the
  // WebKit ones, so it is asked first.
  if ('mozInnerScreenX' in window || 'MozAppearance' in style) {
    info.family = 'gecko';
  } else if ('webkitAppearance' in style || 'WebkitAppearance' in style) {
    info.family = ('webkitRequestFileSystem' in window || 'userAgentData' in nav) ? 'chromium' : 'webkit';
  }
  // The major version, from the first of the family's tokens that the user
  // agent text carries; an unknown engine's stays 0.
  var versionPatterns = {
    gecko: [/Firefox\/(\d+)/, /rv:(\d+)/],
    chromium: [/Chrome\/(\d+)/, /Chromium\/(\d+)/],
    webkit: [/Version\/(\d+)/, /AppleWebKit\/(\d+)/],
    other: []
  };
  var patterns = versionPatterns[info.family];
  for (var i = 0; i < patterns.length && !info.version; i++) {
    var found = patterns[i].exec(ua);
    info.version = found ? parseInt(found[1], 10) : 0;
  }

  var platform = String((nav.userAgentData && nav.userAgentData.platform) || nav.platform || ua);
  if (/win/i.test(platform)) {
    info.os = 'windows';
  } else if (/android/i.test(platform) || /android/i.test(ua)) {
    info.os = 'android';
  } else if (/iphone|ipad|ipod/i.test(platform)) {
    info.os = 'ios';
  } else if (/mac/i.test(platform)) {
    info.os = 'mac';
  } else if (/linux|x11|bsd|sunos/i.test(platform)) {
    info.os = 'unix';
  }

  // The lazy, interactive tree needs to add markup to the page after it
  // has loaded and to hear clicks and keys.
  info.canInsertHTML = !!(root && document.getElementById && document.createElement &&
    'insertAdjacentHTML' in root && window.addEventListener);

  // Storage can be present and still refuse (private modes, sandboxes).
  try {
    var probe = 'xbDetectBrowser';
    window.localStorage.setItem(probe, probe);
    window.localStorage.removeItem(probe);
    info.canStore = true;
  } catch (refused) {
    info.canStore = false;
  }
  return info;
}

window.xbDetectBrowser = xbDetectBrowser;
window.xbBrowser = xbDetectBrowser();
var xbBrowser = window.xbBrowser;


// ---- Settings. The page assigns its own values after this script; they
// are read only when initializeDocument() runs.

window.USETEXTLINKS = 0;
window.STARTALLOPEN = 0;
window.USEFRAMES = 1;
window.USEICONS = 1;
window.WRAPTEXT = 0;
window.PRESERVESTATE = 0;
window.ICONPATH = '';
window.HIGHLIGHT = 0;

// The root folder; the page's root statement assigns it.
window.level0 = undefined;


// ---- Nodes. The statements make a folder or document object and hand it
// to insFld or insDoc, which copy what the tree needs into flat arrays: a
// page of a million documents keeps a million captions and links as they
// came, a few numbers per node, and no object or function per node.

// Per slot (a folder gets its slot when it is made, a document when it is
// inserted): caption, link, the target window of a document (null marks a
// folder) and the parent's slot (-1 before the folder is inserted).
var slotCaption = [];
var slotLink = [];
var slotTarget = [];
var slotParent = [];
// The slots of inserted nodes, in the order of their insertion, which is
// the order of the children of each folder.
var slotInserted = [];

function treeNewSlot(caption, link, target, parent) {
  var slot = slotCaption.length;
  slotCaption.push(caption);
  slotLink.push(link);
  slotTarget.push(target);
  slotParent.push(parent);
  return slot;
}

function TreeFolder(description, hreference) {
  this.description = String(description);
  this.hreference = String(hreference);
  this.slot = slotCaption ? treeNewSlot(this.description, this.hreference, null, -1) : -1;
}

function TreeDocument(description) {
  this.description = String(description);
  this.link = '';
  this.target = '_blank';
}

window.TreeFolder = TreeFolder;
window.TreeDocument = TreeDocument;

function gFld(description, hreference) {
  return new TreeFolder(description, hreference);
}

// The tree is built from what was inserted before initializeDocument(); a
// folder keeps the first parent it was given, so no folder can hang in two
// places or inside itself.
function insFld(parentFolder, childFolder) {
  if (slotParent && parentFolder instanceof TreeFolder && childFolder instanceof TreeFolder &&
      childFolder !== parentFolder && slotParent[childFolder.slot] === -1) {
    slotParent[childFolder.slot] = parentFolder.slot;
    slotInserted.push(childFolder.slot);
  }
  return childFolder;
}

// A refused gLnk leaves nothing to insert.
function insDoc(parentFolder, documentNode) {
  if (slotParent && parentFolder instanceof TreeFolder && documentNode instanceof TreeDocument) {
    slotInserted.push(treeNewSlot(documentNode.description, documentNode.link, documentNode.target, parentFolder.slot));
  }
  return documentNode;
}

function gLnk(optionFlags, description, linkData) {
  var node = new TreeDocument(description);
  return setItemLink(node, optionFlags, linkData) ? node : undefined;
}

// The window that the first letter of the option flags names.
var treeTargets = {B: '_blank', P: '_parent', R: 'basefrm', S: '_self', T: '_top'};

// The protocol that an optional second letter puts before the link.
var treeProtocols = {H: 'http://', S: 'https://', F: 'ftp://', M: 'mailto:', N: 'news:', L: 'file:///'};

function setItemLink(node, optionFlags, linkData) {
  var flags = optionFlags instanceof String ? String(optionFlags) : optionFlags;
  if (typeof flags !== 'string' || flags.length === 0) {
    alert('gLnk: the option flags must be a text such as "B", not ' + (typeof flags === 'string' ? 'an empty text' : String(optionFlags)) + '.');
    return false;
  }
  // An unknown letter still opens the link beside the page rather than over it.
  var first = flags.charAt(0);
  node.target = treeTargets.hasOwnProperty(first) ? treeTargets[first] : '_blank';
  var link = linkData === undefined || linkData === null ? '' : String(linkData);
  if (flags.length > 1 && treeProtocols.hasOwnProperty(flags.charAt(1))) {
    link = treeProtocols[flags.charAt(1)] + link;
  }
  node.link = link;
  return true;
}


// ---- The built tree. initializeDocument() numbers the nodes in tree order
// (the root 0, a folder before its contents), so that the contents of node n
// are the nodes n + 1 to treeEnd[n] - 1. Arrays by node number:

var treeCount = 0;
// The node's slot, for its caption, link and target.
var treeSlot = null;
// One past the node's last descendant.
var treeEnd = null;
// The parent's number; -1 for the root.
var treeParent = null;
// The node's place among its parent's entries, from 1; the number of its
// own entries.
var treePosition = null;
var treeEntries = null;
// 1 for an open folder.
var treeOpen = null;

// The rows that show, in order: the numbers of the nodes whose ancestors
// are all open. They ascend, so a node's row is found by binary search.
var treeVisible = null;
var treeVisibleCount = 0;

var treeArea = null;
// The node whose row takes the keyboard focus (the tree's one tab stop).
var treeCurrent = 0;
var treeHighlighted = -1;
// The settings as initializeDocument() found them.
var treeOptions = null;
// Keeps the image requests alive until they have finished.
var treePreloaded = [];

var treeGlyphNames = [
  'ftv2mlastnode.bmp', 'ftv2blank.bmp', 'ftv2lastnode.bmp', 'ftv2mnode.bmp',
  'ftv2node.bmp', 'ftv2plastnode.bmp', 'ftv2pnode.bmp', 'ftv2vertline.bmp',
  'ftv2folderopen.gif', 'ftv2folderclosed.gif', 'ftv2doc.gif'
];

function treeSetting(value) {
  return !!Number(value);
}

function treeEscape(text) {
  return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;');
}

function treeIsFolder(node) {
  return slotTarget[treeSlot[node]] === null;
}

function treeHasChildren(node) {
  return treeEnd[node] > node + 1;
}

function treeIsLast(node) {
  return treeEnd[node] === treeEnd[treeParent[node]];
}

function treeDepth(node) {
  var depth = 0;
  for (var up = treeParent[node]; up >= 0; up = treeParent[up]) {
    depth++;
  }
  return depth;
}

// Numbers the nodes that hang below the root slot, depth first with each
// folder's entries in the order of their insertion, and fills the arrays.
function treeNumber(rootSlot) {
  var slots = slotCaption.length;
  var inserted = slotInserted;
  // Each slot's entries, as ranges of one array.
  var first = new Int32Array(slots + 1);
  var i;
  for (i = 0; i < inserted.length; i++) {
    first[slotParent[inserted[i]] + 1]++;
  }
  for (i = 0; i < slots; i++) {
    first[i + 1] += first[i];
  }
  var fill = first.slice(0, slots);
  var entries = new Int32Array(inserted.length);
  for (i = 0; i < inserted.length; i++) {
    var child = inserted[i];
    entries[fill[slotParent[child]]++] = child;
  }
  fill = null;

  var seen = new Uint8Array(slots);
  var slotOf = new Int32Array(slots);
  var end = new Int32Array(slots);
  var parent = new Int32Array(slots);
  var position = new Int32Array(slots);
  var count = new Int32Array(slots);
  // The path from the root to the node being numbered, and how far each
  // folder on it has got through its entries.
  var pathNode = new Int32Array(slots);
  var pathNext = new Int32Array(slots);
  var depth = 0;
  var numbered = 1;
  seen[rootSlot] = 1;
  slotOf[0] = rootSlot;
  parent[0] = -1;
  position[0] = 1;
  pathNode[0] = 0;
  pathNext[0] = first[rootSlot];
  while (depth >= 0) {
    var node = pathNode[depth];
    var next = pathNext[depth];
    if (next < first[slotOf[node] + 1]) {
      pathNext[depth] = next + 1;
      var slot = entries[next];
      if (!seen[slot]) {
        seen[slot] = 1;
        var number = numbered++;
        slotOf[number] = slot;
        parent[number] = node;
        position[number] = ++count[node];
        depth++;
        pathNode[depth] = number;
        pathNext[depth] = first[slot];
      }
    } else {
      end[node] = numbered;
      depth--;
    }
  }
  treeCount = numbered;
  treeSlot = slotOf.subarray(0, numbered);
  treeEnd = end.subarray(0, numbered);
  treeParent = parent.subarray(0, numbered);
  treePosition = position.subarray(0, numbered);
  treeEntries = count.subarray(0, numbered);
  treeOpen = new Uint8Array(numbered);
  // Only what the drawing reads stays.
  slotParent = null;
  slotInserted = null;
}


// ---- The rows that show

// The first index in treeVisible[from, to) whose node is at least node.
function treeLowerBound(node, from, to) {
  while (from < to) {
    var middle = (from + to) >>> 1;
    if (treeVisible[middle] < node) {
      from = middle + 1;
    } else {
      to = middle;
    }
  }
  return from;
}

// The row of a node that shows, or -1.
function treeRowIndex(node) {
  var index = treeLowerBound(node, 0, treeVisibleCount);
  return index < treeVisibleCount && treeVisible[index] === node ? index : -1;
}

// Writes into out the nodes below folder that show while it is open, in
// order; returns their number. A closed folder's contents are stepped over.
function treeCollect(folder, out) {
  var count = 0;
  for (var node = folder + 1, end = treeEnd[folder]; node < end; node = treeOpen[node] ? node + 1 : treeEnd[node]) {
    out[count++] = node;
  }
  return count;
}

function treeShowContents(folder, index) {
  var rows = new Int32Array(treeEnd[folder] - folder - 1);
  var count = treeCollect(folder, rows);
  var total = treeVisibleCount + count;
  if (total > treeVisible.length) {
    var grown = new Int32Array(Math.max(total, treeVisible.length * 2));
    grown.set(treeVisible.subarray(0, index + 1));
    grown.set(treeVisible.subarray(index + 1, treeVisibleCount), index + 1 + count);
    treeVisible = grown;
  } else {
    treeVisible.copyWithin(index + 1 + count, index + 1, treeVisibleCount);
  }
  treeVisible.set(rows.subarray(0, count), index + 1);
  treeVisibleCount = total;
}

function treeHideContents(folder, index) {
  var after = treeLowerBound(treeEnd[folder], index + 1, treeVisibleCount);
  treeVisible.copyWithin(index + 1, after, treeVisibleCount);
  treeVisibleCount -= after - index - 1;
}


// ---- Remembered state: the open folders as "n^n^...^", in a cookie as
// the page has always kept it, and in localStorage because some browsers
// keep no cookies for pages opened from disk. The storage key carries the
// page's address and the cookie the page's path, so two pages never share
// their state.

// Room for the numbers in the cookie, with its name: 4,000 bytes in all.
var TREE_COOKIE_ROOM = 4000 - 'clickedFolder='.length;

function treeStorageKey() {
  return 'clickedFolder ' + String(window.location.href).split('#')[0];
}

// The cookie belongs to this page alone: its path is the page's own, so a
// second page on the same site neither reads nor overwrites it. A ";" would
// end the attribute; written as "%3B" the path matches no page, and the
// state lives in localStorage only, which is still this page's own.
function treeCookiePath() {
  return String(window.location.pathname || '/').replace(/;/g, '%3B');
}

function treeReadCookie() {
  var cookies = String(document.cookie || '').split(';');
  for (var i = 0; i < cookies.length; i++) {
    var pair = cookies[i].replace(/^\s+/, '');
    if (pair.indexOf('clickedFolder=') === 0) {
      return pair.substring('clickedFolder='.length);
    }
  }
  return null;
}

function treeReadState() {
  var stored = null;
  if (xbBrowser.canStore) {
    try {
      stored = window.localStorage.getItem(treeStorageKey());
    } catch (refused) {
      stored = null;
    }
  }
  if (stored === null) {
    stored = treeReadCookie();
  }
  if (stored === null) {
    return null;
  }
  var numbers = [];
  var parts = stored.split('^');
  for (var i = 0; i < parts.length; i++) {
    if (/^\d+$/.test(parts[i])) {
      numbers.push(parseInt(parts[i], 10));
    }
  }
  return numbers;
}

function treeSaveState() {
  if (!treeOptions.preserveState) {
    return;
  }
  var value = '';
  var cookie = null;
  for (var node = 0; node < treeCount; node++) {
    if (treeOpen[node]) {
      var more = node + '^';
      // A browser refuses a cookie of more than 4,096 bytes and would keep
      // an old one: the cookie keeps the first folders that fit.
      if (cookie === null && value.length + more.length > TREE_COOKIE_ROOM) {
        cookie = value;
      }
      value += more;
    }
  }
  document.cookie = 'clickedFolder=' + (cookie === null ? value : cookie) + '; path=' + treeCookiePath();
  if (xbBrowser.canStore) {
    try {
      window.localStorage.setItem(treeStorageKey(), value);
    } catch (refused) {
      // The cookie still holds it.
    }
  }
}

function treeSetStartState() {
  var startOpen = treeOptions.startAllOpen || !treeOptions.interactive;
  var node;
  if (startOpen) {
    for (node = 0; node < treeCount; node++) {
      treeOpen[node] = treeIsFolder(node) ? 1 : 0;
    }
  }
  var stored = (treeOptions.preserveState && treeOptions.interactive) ? treeReadState() : null;
  if (stored !== null) {
    treeOpen.fill(0);
    // Numbers of a changed tree may now name documents or nothing at all.
    for (var i = 0; i < stored.length; i++) {
      node = stored[i];
      if (node < treeCount && treeIsFolder(node)) {
        treeOpen[node] = 1;
      }
    }
  }
  treeOpen[0] = 1;
  treeVisible = new Int32Array(Math.max(64, treeCount));
  treeVisible[0] = 0;
  treeVisibleCount = 1 + treeCollect(0, treeVisible.subarray(1));
  if (stored !== null) {
    // Both places hold the same again, whichever the state came from.
    treeSaveState();
  }
}


// ---- Drawing. The rows are one flat list whatever the depth: each row is
// one element holding its caption, with aria-level, aria-setsize and
// aria-posinset telling where it stands, its connector (an element whose
// glyph comes from the style sheet, as does the vertical line behind it)
// and one element per run of ancestor columns with lines.

// Row height without wrapping, and the width of one column of glyphs.
var ROW = 22;
var COLUMN = 16;

function treeCssUrl(name) {
  return 'url("' + String(treeOptions.iconPath + name).replace(/["\\]/g, '\\$&').replace(/[\r\n]/g, '') + '")';
}

function treeStyleText() {
  var url = treeCssUrl;
  var blank = url('ftv2blank.bmp');
  var line = url('ftv2vertline.bmp');
  // --d is the row's depth: the root 0, its entries 1. The connector takes
  // the column at 16 * (d - 1), the spacer or icon follows at 16 * d.
  var own = 'calc(var(--d) * 16px - 16px)';
  var after = 'calc(var(--d) * 16px)';
  var rules = [
    '.cvTree { font-size: 10pt; font-family: verdana, helvetica; text-align: left; }',
    // 22 pixels for one line of text; a wrapped caption makes the row higher.
    // A deep row keeps some width for its caption and reaches out to the right.
    '.cvTree .cvRow { position: relative; box-sizing: border-box; min-height: 22px; margin: 0; padding: 3px 0 3px calc(var(--d) * 16px + 2px);' +
      ' min-width: calc(var(--d) * 16px + 8em); line-height: 16px;' +
      ' background-image: ' + blank + '; background-repeat: no-repeat; background-position: ' + after + ' 10px; background-size: 2px 2px; }',
    '.cvTree .cvDoc { padding-left: calc(var(--d) * 16px + 3px); background-size: 3px 2px; }',
    '.cvTree.cvIcons .cvRow { padding-left: ' + after + '; background-image: none; }',
    '.cvTree .cvIcon { vertical-align: top; margin: -3px 0; border: 0; }',
    '.cvTree .cvGnode, .cvTree .cvGpnode, .cvTree .cvGmnode { background-image: ' + blank + ', ' + line + ';' +
      ' background-repeat: no-repeat, repeat-y; background-position: ' + after + ' 10px, ' + own + ' 0; background-size: 2px 2px, 16px 22px; }',
    '.cvTree .cvDoc.cvGnode { background-size: 3px 2px, 16px 22px; }',
    '.cvTree.cvIcons .cvGnode, .cvTree.cvIcons .cvGpnode, .cvTree.cvIcons .cvGmnode { background-image: none, ' + line + '; }',
    '.cvTree .cvKnot { position: absolute; left: ' + own + '; top: 0; width: 16px; height: 22px; background-repeat: no-repeat; }',
    '.cvTree .cvGnode > .cvKnot { background-image: ' + url('ftv2node.bmp') + '; }',
    '.cvTree .cvGlastnode > .cvKnot { background-image: ' + url('ftv2lastnode.bmp') + '; }',
    '.cvTree .cvGpnode > .cvKnot { background-image: ' + url('ftv2pnode.bmp') + '; }',
    '.cvTree .cvGplastnode > .cvKnot { background-image: ' + url('ftv2plastnode.bmp') + '; }',
    '.cvTree .cvGmnode > .cvKnot { background-image: ' + url('ftv2mnode.bmp') + '; }',
    '.cvTree .cvGmlastnode > .cvKnot { background-image: ' + url('ftv2mlastnode.bmp') + '; }',
    '.cvTree .cvToggle > .cvKnot { cursor: pointer; }',
    // Ancestor columns with a line, over the row's whole height; the others are blank.
    '.cvTree .cvLines { position: absolute; top: 0; bottom: 0; background-image: ' + line + '; background-size: 16px 22px; }',
    '.cvTree .cvGap { margin: 0; padding: 0; }',
    '.cvNoWrap .cvRow { white-space: nowrap; }',
    '.cvTree [role=treeitem]:focus { outline: none; }',
    '.cvTree [role=treeitem]:focus-visible > :last-child { outline: 1px dotted #000000; }',
    '.cvTree .cvHighlight { background-color: #c0d2ec; }'
  ];
  return rules.join(' ');
}

// The connector glyph of a row below the root, without "ftv2" and ".bmp".
function treeConnector(node) {
  var last = treeIsLast(node) ? 'last' : '';
  if (treeHasChildren(node)) {
    return (treeOpen[node] ? 'm' : 'p') + last + 'node';
  }
  return last + 'node';
}

function treeRowClass(node) {
  if (node === 0) {
    return 'cvRow';
  }
  return 'cvRow ' + (treeIsFolder(node) ? '' : 'cvDoc ') + 'cvG' + treeConnector(node) +
    (treeOptions.interactive && treeHasChildren(node) ? ' cvToggle' : '');
}

function treeIconName(node) {
  if (!treeIsFolder(node)) {
    return 'ftv2doc.gif';
  }
  return treeHasChildren(node) && treeOpen[node] ? 'ftv2folderopen.gif' : 'ftv2folderclosed.gif';
}

// The markup of the ancestor columns of folder's entries: one element per
// run of columns with a line. Rows of one folder share it.
function treeColumnsHtml(folder) {
  var lines = [];
  for (var up = folder; up > 0; up = treeParent[up]) {
    lines.push(!treeIsLast(up));
  }
  // lines[k] is the column at 16 * (depth - 1 - k), counted from the innermost.
  var html = '';
  var columns = lines.length;
  for (var column = 0; column < columns; column++) {
    if (lines[columns - 1 - column]) {
      var run = 1;
      while (column + run < columns && lines[columns - 1 - column - run]) {
        run++;
      }
      html += '<div class="cvLines" style="left: ' + column * COLUMN + 'px; width: ' + run * COLUMN + 'px"></div>';
      column += run - 1;
    }
  }
  return html;
}

// A description arrives already escaped for HTML by the program that wrote
// the page (a name's "<" is "&lt;" in the statement), and the root's caption
// is markup on purpose: both go into the row unchanged. Links and targets
// are plain texts and are escaped here.
function treeCaptionHtml(node) {
  var slot = treeSlot[node];
  var html = '';
  if (treeOptions.useIcons) {
    html += '<img class="cvIcon" src="' + treeEscape(treeOptions.iconPath + treeIconName(node)) + '" alt="">';
  }
  var id = node === 0 ? ' id="cvC0"' : '';
  var highlight = node === treeHighlighted ? ' class="cvHighlight"' : '';
  if (!treeOptions.textLinks) {
    return html + '<span' + id + '>' + slotCaption[slot] + '</span>';
  }
  var target = slotTarget[slot] === null ? treeOptions.folderTarget : slotTarget[slot];
  return html + '<a' + id + highlight + ' href="' + treeEscape(slotLink[slot]) + '" target="' + treeEscape(target) + '"' +
    (target === '_blank' ? ' rel="noopener"' : '') + ' tabindex="-1">' + slotCaption[slot] + '</a>';
}

// Markup of the rows of the nodes rows[from, to); columns caches the
// ancestor columns of the last folder asked for.
function treeRowsHtml(rows, from, to) {
  var out = [];
  var columnsOf = -1;
  var columns = '';
  var depth = 0;
  for (var i = from; i < to; i++) {
    var node = rows[i];
    var parent = treeParent[node];
    if (parent !== columnsOf) {
      columnsOf = parent;
      columns = parent > 0 ? treeColumnsHtml(parent) : '';
      depth = node === 0 ? 0 : treeDepth(node);
    }
    var item = '<div id="cvI' + node + '" role="treeitem" aria-level="' + (depth + 1) + '" aria-setsize="' +
      (parent < 0 ? 1 : treeEntries[parent]) + '" aria-posinset="' + treePosition[node] + '"';
    if (treeHasChildren(node)) {
      item += ' aria-expanded="' + (treeOpen[node] === 1) + '"';
    }
    if (node === treeCurrent && treeOptions.interactive) {
      item += ' tabindex="0"';
    }
    out.push(item + ' class="' + treeRowClass(node) + '" style="--d: ' + depth + '">' + columns +
      (node === 0 ? '' : '<div class="cvKnot"></div>') + treeCaptionHtml(node) + '</div>');
  }
  return out.join('');
}


// ---- Drawing only the rows in view. The tree's element holds the rows
// near the visible part of the window, the current row wherever it is, and
// between them empty gaps as high as the rows they stand for. A row is taken
// as 22 pixels high until it has been drawn; rows that wrap are remembered
// with their height.

// Rows drawn above and below the window, in window heights.
var TREE_MARGIN = 1;
// Drawn rows by node number, and the order in which they stand.
var treeDrawn = new Map();
// Pixels beyond 22 of drawn rows that were higher, by node number; made
// when the first row turns out higher.
var treeExtra = null;
// The rows (indexes into treeVisible) of the nodes with extra pixels that
// show, and the sums of the extra pixels before each; null when stale.
var treeExtraRows = null;
var treeExtraSums = null;
// The rows drawn in one piece by the last drawing.
var treeFirstDrawn = 0;
var treeLastDrawn = 0;
var treeGaps = [];

function treeExtraIndex() {
  if (treeExtraRows) {
    return;
  }
  var rows = [];
  var sums = [0];
  for (var index = 0; treeExtra && index < treeVisibleCount; index++) {
    var extra = treeExtra[treeVisible[index]];
    if (extra) {
      rows.push(index);
      sums.push(sums[sums.length - 1] + extra);
    }
  }
  treeExtraRows = new Int32Array(rows);
  treeExtraSums = new Float64Array(sums);
}

// Pixels from the top of the tree to the top of row index.
function treeOffset(index) {
  var from = 0;
  var to = treeExtraRows.length;
  while (from < to) {
    var middle = (from + to) >>> 1;
    if (treeExtraRows[middle] < index) {
      from = middle + 1;
    } else {
      to = middle;
    }
  }
  return index * ROW + treeExtraSums[from];
}

// The row at y pixels from the top of the tree.
function treeRowAt(y) {
  var from = 0;
  var to = treeVisibleCount;
  while (from < to) {
    var middle = (from + to) >>> 1;
    if (treeOffset(middle + 1) <= y) {
      from = middle + 1;
    } else {
      to = middle;
    }
  }
  return Math.min(from, treeVisibleCount - 1);
}

function treeGap(index, height) {
  if (!treeGaps[index]) {
    treeGaps[index] = document.createElement('div');
    treeGaps[index].className = 'cvGap';
    treeGaps[index].setAttribute('aria-hidden', 'true');
  }
  var gap = treeGaps[index];
  gap.style.height = Math.max(0, height) + 'px';
  return gap;
}

// Puts the rows of treeVisible[from, to) and, where it lies outside, the
// current row into the tree's element, with gaps for the rest. Rows that
// stay keep their elements, so a focused row keeps the focus.
function treeDrawRange(from, to) {
  var current = treeRowIndex(treeCurrent);
  var pieces = [[from, to]];
  if (current >= 0 && current < from) {
    pieces.unshift([current, current + 1]);
  } else if (current >= to) {
    pieces.push([current, current + 1]);
  }
  var wanted = new Map();
  var p;
  var i;
  for (p = 0; p < pieces.length; p++) {
    for (i = pieces[p][0]; i < pieces[p][1]; i++) {
      wanted.set(treeVisible[i], true);
    }
  }
  treeDrawn.forEach(function (element, node) {
    if (!wanted.has(node)) {
      element.parentNode.removeChild(element);
      treeDrawn.delete(node);
    }
  });
  for (i = 0; i < treeGaps.length; i++) {
    if (treeGaps[i] && treeGaps[i].parentNode) {
      treeGaps[i].parentNode.removeChild(treeGaps[i]);
    }
  }
  // What was drawn before stands in order; new rows and the gaps go around it.
  var at = treeArea.firstChild;
  var top = 0;
  for (p = 0; p < pieces.length; p++) {
    var start = pieces[p][0];
    var end = pieces[p][1];
    treeArea.insertBefore(treeGap(p, treeOffset(start) - top), at);
    for (i = start; i < end;) {
      var element = treeDrawn.get(treeVisible[i]);
      if (element) {
        // at is this row already.
        at = element.nextSibling;
        i++;
        continue;
      }
      var run = i + 1;
      while (run < end && !treeDrawn.has(treeVisible[run])) {
        run++;
      }
      var holder = document.createElement('div');
      holder.insertAdjacentHTML('afterbegin', treeRowsHtml(treeVisible, i, run));
      for (; i < run; i++) {
        var row = holder.firstChild;
        treeDrawn.set(treeVisible[i], row);
        treeArea.insertBefore(row, at);
      }
    }
    top = treeOffset(end);
  }
  treeArea.insertBefore(treeGap(pieces.length, treeOffset(treeVisibleCount) - top), at);
}

// Measures the drawn rows; true when one of them has changed its height.
function treeMeasure() {
  var changed = false;
  treeDrawn.forEach(function (element, node) {
    var extra = Math.min(Math.max(element.offsetHeight - ROW, 0), 65535);
    if (extra !== (treeExtra ? treeExtra[node] : 0)) {
      changed = true;
      treeExtra = treeExtra || new Uint16Array(treeCount);
      treeExtra[node] = extra;
    }
  });
  if (changed) {
    treeExtraRows = null;
  }
  return changed;
}

// Draws the rows in and around the window's view of the tree.
function treeDraw() {
  for (var pass = 0; pass < 3; pass++) {
    treeExtraIndex();
    var view = window.innerHeight || document.documentElement.clientHeight || 800;
    var top = -treeArea.getBoundingClientRect().top;
    var from = treeRowAt(Math.max(0, top - view * TREE_MARGIN));
    var to = treeRowAt(Math.max(0, top + view * (1 + TREE_MARGIN))) + 1;
    treeFirstDrawn = from;
    treeLastDrawn = to;
    treeDrawRange(from, to);
    if (!treeMeasure()) {
      return;
    }
  }
  treeExtraIndex();
}

// Scrolling draws anew only once the view nears the edge of what is drawn.
function treeOnScroll() {
  treeExtraIndex();
  var view = window.innerHeight || document.documentElement.clientHeight || 800;
  var top = -treeArea.getBoundingClientRect().top;
  var slack = view * TREE_MARGIN / 2;
  if (treeOffset(treeFirstDrawn) > Math.max(0, top - slack) ||
      (treeLastDrawn < treeVisibleCount && treeOffset(treeLastDrawn) < top + view + slack)) {
    treeDraw();
  }
}

function treeOnResize() {
  // Captions wrap anew at another width.
  treeExtra = null;
  treeExtraRows = null;
  treeDraw();
}


// ---- Opening and closing

function treeSetOpen(folder, open) {
  if (folder === 0 || !treeHasChildren(folder) || (treeOpen[folder] === 1) === open) {
    return;
  }
  treeOpen[folder] = open ? 1 : 0;
  var index = treeRowIndex(folder);
  if (index >= 0) {
    var element = treeDrawn.get(folder);
    if (element) {
      element.setAttribute('aria-expanded', String(open));
      element.className = treeRowClass(folder);
      var icon = element.querySelector('.cvIcon');
      if (icon) {
        icon.src = treeOptions.iconPath + treeIconName(folder);
      }
    }
    // The tab stop and keyboard focus must not stay on a row that is hidden.
    var moveCurrent = !open && treeCurrent > folder && treeCurrent < treeEnd[folder];
    var hadFocus = false;
    if (moveCurrent) {
      var currentElement = treeDrawn.get(treeCurrent);
      hadFocus = !!currentElement && currentElement.contains(document.activeElement);
      treeCurrent = folder;
    }
    if (open) {
      treeShowContents(folder, index);
    } else {
      treeHideContents(folder, index);
    }
    treeExtraRows = null;
    treeDraw();
    if (moveCurrent) {
      treeMakeCurrent(folder, hadFocus);
    }
  }
  treeSaveState();
}


// ---- Mouse and keyboard

function treeMakeCurrent(node, focus) {
  var before = treeDrawn.get(treeCurrent);
  if (before && treeCurrent !== node) {
    before.removeAttribute('tabindex');
  }
  treeCurrent = node;
  if (!treeDrawn.has(node)) {
    treeDraw();
  }
  var element = treeDrawn.get(node);
  element.tabIndex = 0;
  if (focus) {
    element.focus({preventScroll: true});
    element.scrollIntoView({block: 'nearest', inline: 'nearest'});
    // The rows around it, drawn where it now stands, may move it a little.
    treeDraw();
    element.scrollIntoView({block: 'nearest', inline: 'nearest'});
  }
}

// The node of the row that holds element, or -1.
function treeNodeAround(element) {
  for (; element && element !== treeArea; element = element.parentNode) {
    if (element.nodeType === 1 && element.getAttribute('role') === 'treeitem') {
      return parseInt(element.id.substring(3), 10);
    }
  }
  return -1;
}

function treeOnClick(event) {
  var node = treeNodeAround(event.target);
  if (node < 0) {
    return;
  }
  var row = treeDrawn.get(node);
  if (event.target.className === 'cvKnot') {
    if (treeHasChildren(node)) {
      treeSetOpen(node, !treeOpen[node]);
    }
    return;
  }
  var caption = row.lastElementChild;
  if (!caption || caption.tagName !== 'A' || !caption.contains(event.target)) {
    return;
  }
  // A click on a caption.
  treeMakeCurrent(node, false);
  if (treeOptions.highlight) {
    var before = treeDrawn.get(treeHighlighted);
    if (before) {
      before.lastElementChild.className = '';
    }
    treeHighlighted = node;
    caption.className = 'cvHighlight';
  }
  if (treeIsFolder(node)) {
    treeSetOpen(node, true);
    // The form for a caption without a destination: nothing to follow.
    if (slotLink[treeSlot[node]] === 'javascript:undefined') {
      event.preventDefault();
    }
  }
}

function treeOnKey(event) {
  if (event.altKey || event.ctrlKey || event.metaKey) {
    return;
  }
  var node = treeNodeAround(event.target);
  if (node < 0) {
    return;
  }
  var index = treeRowIndex(node);
  var expandable = node !== 0 && treeHasChildren(node);
  var next = -1;
  switch (event.key) {
    case 'ArrowDown':
      next = index + 1 < treeVisibleCount ? treeVisible[index + 1] : -1;
      break;
    case 'ArrowUp':
      next = index > 0 ? treeVisible[index - 1] : -1;
      break;
    case 'Home':
      next = treeVisible[0];
      break;
    case 'End':
      next = treeVisible[treeVisibleCount - 1];
      break;
    case 'ArrowRight':
      if (expandable && !treeOpen[node]) {
        treeSetOpen(node, true);
      } else if (treeHasChildren(node)) {
        next = treeVisible[index + 1];
      }
      break;
    case 'ArrowLeft':
      if (expandable && treeOpen[node]) {
        treeSetOpen(node, false);
      } else {
        next = treeParent[node];
      }
      break;
    case 'Enter':
      // A focused link already follows itself on Enter.
      if (event.target.tagName === 'A') {
        return;
      }
      var caption = treeDrawn.get(node).lastElementChild;
      if (caption && caption.tagName === 'A') {
        caption.click();
      } else if (expandable) {
        treeSetOpen(node, !treeOpen[node]);
      }
      break;
    default:
      return;
  }
  event.preventDefault();
  if (next >= 0) {
    treeMakeCurrent(next, true);
  }
}


// ---- Building and drawing the tree where the page calls this

// The tree is named by the root's caption. Its row leaves the page when the
// view is far below it, so the name is the caption's text, read from an
// inert template (nothing in it loads or runs), where the browser has one.
function treeLabel(tree) {
  var template = document.createElement('template');
  if (!template.content) {
    tree.setAttribute('aria-labelledby', 'cvC0');
    return;
  }
  template.innerHTML = slotCaption[treeSlot[0]];
  tree.setAttribute('aria-label', template.content.textContent);
}

function initializeDocument() {
  var root = window.level0;
  if (treeOptions || !(root instanceof TreeFolder) || root.slot < 0) {
    return;
  }
  var iconPath = window.ICONPATH;
  treeOptions = {
    textLinks: treeSetting(window.USETEXTLINKS),
    startAllOpen: treeSetting(window.STARTALLOPEN),
    folderTarget: treeSetting(window.USEFRAMES) ? 'basefrm' : '_top',
    useIcons: treeSetting(window.USEICONS),
    wrapText: treeSetting(window.WRAPTEXT),
    preserveState: treeSetting(window.PRESERVESTATE),
    highlight: treeSetting(window.HIGHLIGHT),
    iconPath: iconPath === undefined || iconPath === null ? '' : String(iconPath),
    interactive: xbBrowser.canInsertHTML
  };
  treeNumber(root.slot);
  for (var i = 0; i < treeGlyphNames.length; i++) {
    var image = new Image();
    image.src = treeOptions.iconPath + treeGlyphNames[i];
    treePreloaded.push(image);
  }
  treeSetStartState();
  var className = 'cvTree' + (treeOptions.wrapText ? '' : ' cvNoWrap') + (treeOptions.useIcons ? ' cvIcons' : '');

  if (!treeOptions.interactive) {
    // Without a way to add markup later the whole tree is written open, now.
    document.write('<style>' + treeStyleText() + '</style><div class="' + className + '" role="tree" aria-labelledby="cvC0">' +
      treeRowsHtml(treeVisible, 0, treeVisibleCount) + '</div>');
    return;
  }

  var style = document.createElement('style');
  style.appendChild(document.createTextNode(treeStyleText()));
  (document.head || document.documentElement).appendChild(style);

  treeArea = document.createElement('div');
  treeArea.className = className;
  treeArea.setAttribute('role', 'tree');
  treeLabel(treeArea);
  treeArea.addEventListener('click', treeOnClick, false);
  treeArea.addEventListener('keydown', treeOnKey, false);

  // Drawn where the page calls this: beside the calling script element.
  var here = document.currentScript;
  if (!here && document.readyState === 'loading') {
    var scripts = document.getElementsByTagName('script');
    here = scripts[scripts.length - 1];
  }
  if (here && here.parentNode) {
    here.parentNode.insertBefore(treeArea, here);
  } else {
    var spans = document.getElementsByTagName('span');
    var place = document.body;
    for (i = 0; i < spans.length; i++) {
      if (/(^| )TreeviewSpanArea( |$)/.test(spans[i].className)) {
        place = spans[i];
        break;
      }
    }
    place.appendChild(treeArea);
  }
  treeDraw();
  document.addEventListener('scroll', treeOnScroll, {capture: true, passive: true});
  window.addEventListener('resize', treeOnResize, false);
  // Fonts and the rest of the page may have moved or rewrapped the rows.
  window.addEventListener('load', treeOnResize, false);
}


window.gFld = gFld;
window.insFld = insFld;
window.insDoc = insDoc;
window.gLnk = gLnk;
window.setItemLink = setItemLink;
window.initializeDocument = initializeDocument;
}());
