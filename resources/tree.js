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
//
// Two settings are not declared here, because pages without them must not
// change: USESEARCH (a search field above the tree) and USEDETAILS (a column
// of sizes and dates, from figures that the statements carry after their
// usual arguments). Where the page does not assign them, they are off.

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
  // The figures of the details column, when the statement gives them.
  this.figures = null;
}

window.TreeFolder = TreeFolder;
window.TreeDocument = TreeDocument;

// A folder statement may add the number of files below the folder, their
// bytes and those bytes as the page shows them ("1.5K").
function gFld(description, hreference, files, bytes, size) {
  var folder = new TreeFolder(description, hreference);
  if (arguments.length > 2 && folder.slot >= 0) {
    treeKeepFigures(folder.slot, files, bytes, size, undefined);
  }
  return folder;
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
    var slot = treeNewSlot(documentNode.description, documentNode.link, documentNode.target, parentFolder.slot);
    slotInserted.push(slot);
    var figures = documentNode.figures;
    if (figures) {
      treeKeepFigures(slot, undefined, figures[0], figures[1], figures[2]);
    }
  }
  return documentNode;
}

// A document statement may add the file's bytes, those bytes as the page
// shows them and its modification time.
function gLnk(optionFlags, description, linkData, bytes, size, time) {
  var node = new TreeDocument(description);
  if (arguments.length > 3) {
    node.figures = [bytes, size, time];
  }
  return setItemLink(node, optionFlags, linkData) ? node : undefined;
}

// The figures by slot, made when the first figures arrive, so that a page
// without them keeps none: the files below a folder, the bytes (of a file,
// or of the files below a folder), the size as the page writes it and a
// document's modification time; -1 or '' where a node has none.
var slotFiles = null;
var slotBytes = null;
var slotSize = null;
var slotTime = null;

// A count as the page writes it: a number, or a text of digits.
function treeCountOf(value) {
  var count = typeof value === 'number' ? value : (typeof value === 'string' && /^\d+$/.test(value) ? Number(value) : NaN);
  return isFinite(count) && count >= 0 ? Math.floor(count) : -1;
}

function treeTextOf(value) {
  return typeof value === 'string' || typeof value === 'number' ? String(value) : '';
}

function treeKeepFigures(slot, files, bytes, size, time) {
  if (!slotBytes) {
    slotFiles = [];
    slotBytes = [];
    slotSize = [];
    slotTime = [];
  }
  while (slotBytes.length < slot) {
    slotFiles.push(-1);
    slotBytes.push(-1);
    slotSize.push('');
    slotTime.push('');
  }
  if (slotBytes.length === slot) {
    slotFiles.push(treeCountOf(files));
    slotBytes.push(treeCountOf(bytes));
    slotSize.push(treeTextOf(size));
    slotTime.push(treeTextOf(time));
  }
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
// The details column's room at the right of each row, in em.
var DETAILS_WIDTH = 15;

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
  if (treeOptions.details) {
    rules.push(
      // The column stands at the row's right end, out of the flow, so the
      // captions stay where they are; they wrap before it.
      '.cvTree.cvDetailed .cvRow { padding-right: ' + DETAILS_WIDTH + 'em; min-width: calc(var(--d) * 16px + ' + (DETAILS_WIDTH + 8) + 'em); }',
      '.cvTree .cvDetails { position: absolute; top: 3px; right: 0; width: ' + (DETAILS_WIDTH - 1) + 'em; white-space: nowrap;' +
        ' color: #505050; background-color: white; font-variant-numeric: tabular-nums; }',
      '.cvTree .cvSize { display: inline-block; width: 4.5em; text-align: right; }',
      '.cvTree .cvWhen { display: inline-block; margin-left: 0.8em; }'
    );
  }
  if (treeOptions.search) {
    rules.push(searchStyleText());
  }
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
    return html + '<span' + id + highlight + '>' + slotCaption[slot] + '</span>';
  }
  var target = slotTarget[slot] === null ? treeOptions.folderTarget : slotTarget[slot];
  return html + '<a' + id + highlight + ' href="' + treeEscape(slotLink[slot]) + '" target="' + treeEscape(target) + '"' +
    (target === '_blank' ? ' rel="noopener"' : '') + ' tabindex="-1">' + slotCaption[slot] + '</a>';
}

// Digits in groups of three: "1,234,567".
function treeGrouped(count) {
  return String(count).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}

// What the details column shows for a node and what its tooltip says
// exactly, or null when the page gives no figures for it. A folder shows
// the size of the files below it and their number; a document its size and
// the minute of its modification time, whose whole text is in the tooltip.
function treeFigures(node) {
  var slot = treeSlot[node];
  if (!slotBytes || slot >= slotBytes.length || node === 0) {
    return null;
  }
  var files = slotFiles[slot];
  var bytes = slotBytes[slot];
  var size = slotSize[slot] || (bytes >= 0 ? String(bytes) : '');
  var time = slotTime[slot];
  var title = [];
  var when = '';
  if (treeIsFolder(node)) {
    if (files >= 0) {
      when = treeGrouped(files) + ' \u500b\u6a94\u6848';
      title.push(when);
    }
    if (bytes >= 0) {
      title.push((files >= 0 ? '\u5171 ' : '') + treeGrouped(bytes) + ' \u4f4d\u5143\u7d44');
    }
  } else {
    if (bytes >= 0) {
      title.push(treeGrouped(bytes) + ' \u4f4d\u5143\u7d44');
    }
    if (time) {
      var minute = /^(\d{4}-\d\d-\d\d)T(\d\d:\d\d)/.exec(time);
      when = minute ? minute[1] + ' ' + minute[2] : time;
      title.push('\u4fee\u6539\u6642\u9593 ' + time);
    }
  }
  if (!title.length && !size) {
    return null;
  }
  return {size: size, when: when, title: title.join('\uff0c')};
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
    var details = '';
    if (treeOptions.details) {
      var figures = treeFigures(node);
      if (figures) {
        item += ' title="' + treeEscape(figures.title) + '"';
        details = '<div class="cvDetails" aria-hidden="true"><div class="cvSize">' + treeEscape(figures.size) +
          '</div><div class="cvWhen">' + treeEscape(figures.when) + '</div></div>';
      }
    }
    out.push(item + ' class="' + treeRowClass(node) + '" style="--d: ' + depth + '">' + columns +
      (node === 0 ? '' : '<div class="cvKnot"></div>') + details + treeCaptionHtml(node) + '</div>');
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

// The drawn row of a folder, if any, takes the folder's open state.
function treeShowFolderState(folder) {
  var element = treeDrawn.get(folder);
  if (element) {
    element.setAttribute('aria-expanded', String(treeOpen[folder] === 1));
    element.className = treeRowClass(folder);
    var icon = element.querySelector('.cvIcon');
    if (icon) {
      icon.src = treeOptions.iconPath + treeIconName(folder);
    }
  }
}

// Opens every closed folder above node, outermost first, so that each one's
// row shows when its contents are put in; draws and saves once.
function treeOpenAncestors(node) {
  var closed = [];
  for (var up = treeParent[node]; up > 0; up = treeParent[up]) {
    if (!treeOpen[up]) {
      closed.push(up);
    }
  }
  for (var i = closed.length - 1; i >= 0; i--) {
    var folder = closed[i];
    treeOpen[folder] = 1;
    treeShowContents(folder, treeRowIndex(folder));
    treeShowFolderState(folder);
  }
  if (closed.length) {
    treeExtraRows = null;
    treeDraw();
    treeSaveState();
  }
}

// Marks one caption; the mark stays until another caption takes it.
function treeSetHighlight(node) {
  var before = treeDrawn.get(treeHighlighted);
  if (before) {
    before.lastElementChild.className = '';
  }
  treeHighlighted = node;
  var element = treeDrawn.get(node);
  if (element) {
    element.lastElementChild.className = 'cvHighlight';
  }
}

// Shows node: its folders opened, its row in the middle of the window,
// marked and focused.
function treeReveal(node) {
  treeOpenAncestors(node);
  treeMakeCurrent(node, false);
  treeSetHighlight(node);
  // The rows drawn around it where it now stands may move it a little.
  treeDrawn.get(node).scrollIntoView({block: 'center', inline: 'nearest'});
  treeDraw();
  var element = treeDrawn.get(node);
  element.scrollIntoView({block: 'center', inline: 'nearest'});
  element.focus({preventScroll: true});
}

function treeSetOpen(folder, open) {
  if (folder === 0 || !treeHasChildren(folder) || (treeOpen[folder] === 1) === open) {
    return;
  }
  treeOpen[folder] = open ? 1 : 0;
  var index = treeRowIndex(folder);
  if (index >= 0) {
    treeShowFolderState(folder);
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
    treeSetHighlight(node);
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


// ---- Search (USESEARCH): a field above the tree that finds captions in
// the whole tree, closed folders included, and shows the one chosen.
//
// A caption is matched by the text it shows, folded as toLowerCase folds it,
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

var searchBlocks = [];
// Nodes whose folded texts are in searchBlocks.
var searchFolded = 0;
var searchField = null;
var searchList = null;
var searchRows = null;
var searchStatus = null;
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

// A text as the search compares it. A no-break space shows as a space, and
// a line end would split a caption in two. A capital sigma folds to the
// final sigma at the end of a word, which a part of a word may not be; both
// compare as the one sigma.
function searchFold(text) {
  var folded = text.toLowerCase();
  if (folded.indexOf('\u00a0') < 0 && folded.indexOf('\n') < 0 && folded.indexOf('\u03c2') < 0) {
    return folded;
  }
  return folded.replace(/[\u00a0\n]/g, ' ').replace(/\u03c2/g, '\u03c3');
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
      var source = parts[i].replace(/[\\^$.*+?()[\]{}|\/]/g, function (c) {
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
  // Folding can make one character longer ("I" with a dot above is "i" and a
  // dot): each folded place is taken back to the character it came from.
  var from = [];
  var to = [];
  for (var i = 0; i < text.length;) {
    var width = text.codePointAt(i) > 0xffff ? 2 : 1;
    var length = text.substr(i, width).toLowerCase().length;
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

function searchStatusText() {
  if (searchPieces === null) {
    return '';
  }
  if (!searchTotal) {
    return '\u6c92\u6709\u7b26\u5408\u7684\u9805\u76ee';
  }
  var text = treeGrouped(searchTotal) + ' \u9805\u7b26\u5408';
  return searchTotal > searchKept ? text + '\uff0c\u5217\u51fa\u524d ' + treeGrouped(searchKept) + ' \u9805' : text;
}

function searchRun() {
  searchFoldBlocks(null);
  var query = searchField.value;
  searchPieces = query === '' ? null : searchCompile(query);
  searchFound = searchFound || new Int32Array(SEARCH_LIMIT);
  searchKept = 0;
  searchTotal = 0;
  searchActive = -1;
  if (searchPieces !== null) {
    for (var block = 0; block < searchBlocks.length; block++) {
      searchBlock(block, searchBlocks[block], searchPieces);
    }
  }
  searchStatus.textContent = searchStatusText();
  searchField.removeAttribute('aria-activedescendant');
  searchRows.style.height = searchKept * SEARCH_OPTION + 'px';
  searchList.scrollTop = 0;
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

// One result: its caption with the matched part marked, and its folders.
// Both are text nodes: a name is never read as markup.
function searchOption(index) {
  var node = searchFound[index];
  var option = document.createElement('div');
  option.id = 'cvS' + index;
  option.setAttribute('role', 'option');
  option.setAttribute('aria-selected', String(index === searchActive));
  option.setAttribute('aria-setsize', String(searchKept));
  option.setAttribute('aria-posinset', String(index + 1));
  option.style.top = index * SEARCH_OPTION + 'px';
  var name = document.createElement('div');
  name.className = 'cvName';
  var text = searchCaptionText(node);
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
  where.textContent = searchPath(node);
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
  treeReveal(node);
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
    '.cvSearch mark { background-color: #ffe27a; color: inherit; }'
  ].join(' ');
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
  searchStatus = document.createElement('span');
  searchStatus.className = 'cvStatus';
  searchStatus.setAttribute('role', 'status');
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
  searchBar.appendChild(searchStatus);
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
    interactive: xbBrowser.canInsertHTML,
    // Not declared by this script: a page without them has them off.
    search: treeSetting(window.USESEARCH) && xbBrowser.canInsertHTML,
    details: treeSetting(window.USEDETAILS)
  };
  treeNumber(root.slot);
  for (var i = 0; i < treeGlyphNames.length; i++) {
    var image = new Image();
    image.src = treeOptions.iconPath + treeGlyphNames[i];
    treePreloaded.push(image);
  }
  treeSetStartState();
  var className = 'cvTree' + (treeOptions.wrapText ? '' : ' cvNoWrap') + (treeOptions.useIcons ? ' cvIcons' : '') +
    (treeOptions.details ? ' cvDetailed' : '');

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
  if (treeOptions.search) {
    treeArea.parentNode.insertBefore(searchMakeBar(), treeArea);
    searchKeepRowsBelow();
    window.addEventListener('resize', searchKeepRowsBelow, false);
    window.addEventListener('load', searchKeepRowsBelow, false);
  }
  treeDraw();
  document.addEventListener('scroll', treeOnScroll, {capture: true, passive: true});
  window.addEventListener('resize', treeOnResize, false);
  // Fonts and the rest of the page may have moved or rewrapped the rows.
  window.addEventListener('load', treeOnResize, false);
  if (treeOptions.search) {
    // The captions are folded for the search once the page has loaded.
    if (document.readyState === 'complete') {
      searchFoldWhenIdle();
    } else {
      window.addEventListener('load', searchFoldWhenIdle, false);
    }
  }
}


window.gFld = gFld;
window.insFld = insFld;
window.insDoc = insDoc;
window.gLnk = gLnk;
window.setItemLink = setItemLink;
window.initializeDocument = initializeDocument;
}());
