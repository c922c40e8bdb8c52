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


// ---- Nodes

function TreeFolder(description, hreference) {
  this.isFolder = true;
  this.description = String(description);
  this.hreference = String(hreference);
  this.children = [];
  this.parent = null;
  this.id = -1;
  this.isOpen = false;
  // Whether the rows of the contents are in the page yet.
  this.isDrawn = false;
}

function TreeDocument(description) {
  this.isFolder = false;
  this.description = String(description);
  this.link = '';
  this.target = '_blank';
  this.parent = null;
  this.id = -1;
}

window.TreeFolder = TreeFolder;
window.TreeDocument = TreeDocument;

function gFld(description, hreference) {
  return new TreeFolder(description, hreference);
}

function treeAppend(parentFolder, child) {
  // A refused gLnk leaves nothing to append.
  if (!child) {
    return child;
  }
  parentFolder.children.push(child);
  child.parent = parentFolder;
  return child;
}

function insFld(parentFolder, childFolder) {
  return treeAppend(parentFolder, childFolder);
}

function insDoc(parentFolder, documentNode) {
  return treeAppend(parentFolder, documentNode);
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
  node.target = treeTargets.hasOwnProperty(flags.charAt(0)) ? treeTargets[flags.charAt(0)] : '_blank';
  var protocol = treeProtocols.hasOwnProperty(flags.charAt(1)) ? treeProtocols[flags.charAt(1)] : '';
  node.link = protocol + (linkData === undefined || linkData === null ? '' : String(linkData));
  return true;
}


// ---- State of the drawn tree

var treeRoot = null;
// Every node by its number: the root is 0, a folder comes before its contents.
var treeNodes = [];
var treeFolders = [];
var treeArea = null;
var treeCurrentItem = null;
var treeHighlighted = null;
// The settings as initializeDocument() found them.
var treeOptions = null;
// Keeps the image requests alive until they have finished.
var treePreloaded = [];
// Rows written so far, to size the sections of a group before they are laid out.
var treeRowsWritten = 0;
// Rows per section of a group. The browser lays out and paints only the
// sections that are in view, which keeps a folder of many thousands of
// documents quick to open.
var TREE_SECTION_ROWS = 100;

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

function treeIsLast(node) {
  var siblings = node.parent.children;
  return siblings[siblings.length - 1] === node;
}

function treeHasChildren(node) {
  return node.isFolder && node.children.length > 0;
}

// The connector glyph of a row below the root, without "ftv2" and ".bmp".
function treeConnector(node, isOpen) {
  var last = treeIsLast(node) ? 'last' : '';
  if (treeHasChildren(node)) {
    return (isOpen ? 'm' : 'p') + last + 'node';
  }
  return last + 'node';
}

function treeIconName(node, isOpen) {
  if (!node.isFolder) {
    return 'ftv2doc.gif';
  }
  return isOpen ? 'ftv2folderopen.gif' : 'ftv2folderclosed.gif';
}

function treeNumber(root) {
  treeNodes = [];
  treeFolders = [];
  var pending = [root];
  while (pending.length) {
    var node = pending.pop();
    node.id = treeNodes.length;
    treeNodes.push(node);
    if (node.isFolder) {
      treeFolders.push(node);
      for (var i = node.children.length - 1; i >= 0; i--) {
        pending.push(node.children[i]);
      }
    }
  }
}


// ---- Remembered state: the open folders as "n^n^...^", in a cookie as
// the page has always kept it, and in localStorage because some browsers
// keep no cookies for pages opened from disk. The storage key carries the
// page's address and the cookie the page's path, so two pages never share
// their state.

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
  for (var i = 0; i < treeFolders.length; i++) {
    if (treeFolders[i].isOpen) {
      value += treeFolders[i].id + '^';
    }
  }
  document.cookie = 'clickedFolder=' + value + '; path=' + treeCookiePath();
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
  for (var i = 0; i < treeFolders.length; i++) {
    treeFolders[i].isOpen = startOpen;
  }
  var stored = (treeOptions.preserveState && treeOptions.interactive) ? treeReadState() : null;
  if (stored !== null) {
    for (i = 0; i < treeFolders.length; i++) {
      treeFolders[i].isOpen = false;
    }
    // Numbers of a changed tree may now name documents or nothing at all.
    for (i = 0; i < stored.length; i++) {
      var node = treeNodes[stored[i]];
      if (node && node.isFolder) {
        node.isOpen = true;
      }
    }
  }
  treeRoot.isOpen = true;
  if (stored !== null) {
    // Both places hold the same again, whichever the state came from.
    treeSaveState();
  }
}


// ---- Drawing. A row is one element: its connector glyph and, where the
// node has siblings below it, the vertical line behind that are drawn from
// the style sheet; every ancestor column is drawn once for all rows by the
// group that holds them. Few elements per row keep large folders cheap; a
// folder's rows are written as one piece of markup when it first opens.

function treeCssUrl(name) {
  return 'url("' + String(treeOptions.iconPath + name).replace(/["\\]/g, '\\$&').replace(/[\r\n]/g, '') + '")';
}

function treeStyleText() {
  var url = treeCssUrl;
  var blank = url('ftv2blank.bmp');
  var line = url('ftv2vertline.bmp');
  var rules = [
    '.cvTree { font-size: 10pt; font-family: verdana, helvetica; text-align: left; }',
    // 22 pixels for one line of text; a wrapped caption makes the row higher.
    '.cvTree .cvRow { position: relative; box-sizing: border-box; min-height: 22px; margin: 0; padding: 3px 0 3px 18px; line-height: 16px;' +
      ' background-image: ' + blank + '; background-repeat: no-repeat; background-position: 16px 10px; background-size: 2px 2px; }',
    '.cvTree .cvDoc { padding-left: 19px; background-size: 3px 2px; }',
    '.cvTree .cvRoot { padding-left: 2px; background-position: 0 10px; }',
    '.cvTree.cvIcons .cvRow { padding-left: 16px; background-image: none; }',
    '.cvTree.cvIcons .cvRoot { padding-left: 0; }',
    '.cvTree .cvIcon { vertical-align: top; margin: -3px 0; border: 0; }',
    '.cvTree .cvGnode, .cvTree .cvGpnode, .cvTree .cvGmnode { background-image: ' + blank + ', ' + line + ';' +
      ' background-repeat: no-repeat, repeat-y; background-position: 16px 10px, 0 0; background-size: 2px 2px, 16px 22px; }',
    '.cvTree .cvDoc.cvGnode { background-size: 3px 2px, 16px 22px; }',
    '.cvTree.cvIcons .cvGnode, .cvTree.cvIcons .cvGpnode, .cvTree.cvIcons .cvGmnode { background-image: none, ' + line + '; }',
    '.cvTree .cvGnode::before, .cvTree .cvGlastnode::before, .cvTree .cvGpnode::before, .cvTree .cvGplastnode::before, .cvTree .cvGmnode::before, .cvTree .cvGmlastnode::before' +
      ' { content: ""; position: absolute; left: 0; top: 0; width: 16px; height: 22px; background-repeat: no-repeat; }',
    '.cvTree .cvGnode::before { background-image: ' + url('ftv2node.bmp') + '; }',
    '.cvTree .cvGlastnode::before { background-image: ' + url('ftv2lastnode.bmp') + '; }',
    '.cvTree .cvGpnode::before { background-image: ' + url('ftv2pnode.bmp') + '; }',
    '.cvTree .cvGplastnode::before { background-image: ' + url('ftv2plastnode.bmp') + '; }',
    '.cvTree .cvGmnode::before { background-image: ' + url('ftv2mnode.bmp') + '; }',
    '.cvTree .cvGmlastnode::before { background-image: ' + url('ftv2mlastnode.bmp') + '; }',
    '.cvTree .cvToggle::before { cursor: pointer; }',
    // The column of the folder whose contents these are.
    '.cvTree .cvGroup { margin: 0; padding: 0 0 0 16px; background-repeat: repeat-y; background-size: 16px 22px; }',
    '.cvTree .cvGroupLine { background-image: ' + line + '; }',
    '.cvTree .cvGroupBlank { background-image: ' + blank + '; }',
    '.cvTree .cvGroupRoot { padding-left: 0; }',
    '.cvTree .cvSection { content-visibility: auto; }',
    '.cvNoWrap .cvRow { white-space: nowrap; }',
    '.cvTree [role=treeitem]:focus { outline: none; }',
    '.cvTree .cvRow:focus-visible > :last-child, .cvTree [role=treeitem]:focus-visible > .cvRow > :last-child { outline: 1px dotted #000000; }',
    '.cvTree .cvHighlight { background-color: #c0d2ec; }'
  ];
  return rules.join(' ');
}

function treeRowClass(node, isOpen) {
  if (node === treeRoot) {
    return 'cvRow cvRoot';
  }
  var connector = treeConnector(node, isOpen);
  return 'cvRow ' + (node.isFolder ? '' : 'cvDoc ') + 'cvG' + connector +
    (treeOptions.interactive && treeHasChildren(node) ? ' cvToggle' : '');
}

// A description arrives already escaped for HTML by the program that wrote
// the page (a name's "<" is "&lt;" in the statement), and the root's caption
// is markup on purpose: both go into the row unchanged. Links and targets
// are plain texts and are escaped here.
function treeCaptionHtml(node, isOpen) {
  var html = '';
  if (treeOptions.useIcons) {
    html += '<img class="cvIcon" src="' + treeEscape(treeOptions.iconPath + treeIconName(node, isOpen)) + '" alt="">';
  }
  var id = node.isFolder ? ' id="cvC' + node.id + '"' : '';
  if (!treeOptions.textLinks) {
    return html + '<span' + id + '>' + node.description + '</span>';
  }
  var href = node.isFolder ? node.hreference : node.link;
  var target = node.isFolder ? treeOptions.folderTarget : node.target;
  return html + '<a' + id + ' href="' + treeEscape(href) + '" target="' + treeEscape(target) + '"' +
    (target === '_blank' ? ' rel="noopener"' : '') + ' tabindex="-1">' + node.description + '</a>';
}

// Appends to out the markup of node's row and, where it is open, of its contents.
function treeItemHtml(node, out) {
  var isRoot = node === treeRoot;
  var isOpen = treeHasChildren(node) && node.isOpen;
  treeRowsWritten++;
  if (!node.isFolder) {
    out.push('<div role="treeitem" id="cvI' + node.id + '" class="' + treeRowClass(node, false) + '">' + treeCaptionHtml(node, false) + '</div>');
    return;
  }
  var item = '<div role="treeitem" id="cvI' + node.id + '" aria-labelledby="cvC' + node.id + '"';
  if (isRoot) {
    item += ' tabindex="0"';
  }
  if (treeHasChildren(node)) {
    item += ' aria-expanded="' + isOpen + '"';
  }
  out.push(item + '><div class="' + treeRowClass(node, isOpen) + '">' + treeCaptionHtml(node, isOpen) + '</div>');
  if (isOpen) {
    treeGroupHtml(node, out);
  }
  out.push('</div>');
}

function treeGroupHtml(folder, out) {
  var column = folder === treeRoot ? 'cvGroupRoot' : (treeIsLast(folder) ? 'cvGroupBlank' : 'cvGroupLine');
  out.push('<div role="group" class="cvGroup ' + column + '">');
  var children = folder.children;
  for (var start = 0; start < children.length; start += TREE_SECTION_ROWS) {
    var opening = out.length;
    out.push('');
    var rowsBefore = treeRowsWritten;
    var end = Math.min(start + TREE_SECTION_ROWS, children.length);
    for (var i = start; i < end; i++) {
      treeItemHtml(children[i], out);
    }
    // The height that a section out of view stands in with. (Remembering
    // the drawn height with "auto" makes older Chromium, such as Qt's,
    // report a ResizeObserver error to the page.)
    var height = (treeRowsWritten - rowsBefore) * 22;
    out[opening] = '<div role="none" class="cvSection" style="contain-intrinsic-size: ' + height + 'px">';
    out.push('</div>');
  }
  out.push('</div>');
  folder.isDrawn = true;
}


// ---- Finding rows. A group holds sections, the sections hold the rows.

function treeItemOf(node) {
  return document.getElementById('cvI' + node.id);
}

function treeNodeOf(item) {
  return treeNodes[parseInt(item.id.substring(3), 10)];
}

// The row element (treeitem) that holds element, or null.
function treeItemAround(element) {
  for (; element && element !== treeArea; element = element.parentNode) {
    if (element.nodeType === 1 && element.getAttribute('role') === 'treeitem') {
      return element;
    }
  }
  return null;
}

function treeRowElement(item) {
  return item.getAttribute('aria-labelledby') ? item.firstElementChild : item;
}

function treeOpenGroup(item) {
  var last = item.lastElementChild;
  if (last && last.getAttribute('role') === 'group' && last.style.display !== 'none') {
    return last;
  }
  return null;
}

function treeParentItem(item) {
  var section = item.parentNode;
  return section && section !== treeArea ? section.parentNode.parentNode : null;
}

function treeNextSibling(item) {
  if (item.nextElementSibling) {
    return item.nextElementSibling;
  }
  var section = item.parentNode;
  var next = section && section !== treeArea ? section.nextElementSibling : null;
  return next ? next.firstElementChild : null;
}

function treePreviousSibling(item) {
  if (item.previousElementSibling) {
    return item.previousElementSibling;
  }
  var section = item.parentNode;
  var previous = section && section !== treeArea ? section.previousElementSibling : null;
  return previous ? previous.lastElementChild : null;
}

function treeNextItem(item) {
  var group = treeOpenGroup(item);
  if (group && group.firstElementChild) {
    return group.firstElementChild.firstElementChild;
  }
  for (; item; item = treeParentItem(item)) {
    var next = treeNextSibling(item);
    if (next) {
      return next;
    }
  }
  return null;
}

function treeLastVisible(item) {
  for (var group = treeOpenGroup(item); group && group.lastElementChild; group = treeOpenGroup(item)) {
    item = group.lastElementChild.lastElementChild;
  }
  return item;
}

function treePreviousItem(item) {
  var previous = treePreviousSibling(item);
  return previous ? treeLastVisible(previous) : treeParentItem(item);
}


// ---- Opening and closing

function treeSetOpen(folder, open) {
  if (folder === treeRoot || !treeHasChildren(folder) || folder.isOpen === open) {
    return;
  }
  folder.isOpen = open;
  var item = treeItemOf(folder);
  if (item) {
    item.setAttribute('aria-expanded', String(open));
    var row = item.firstElementChild;
    row.className = treeRowClass(folder, open);
    var icon = row.querySelector('.cvIcon');
    if (icon) {
      icon.src = treeOptions.iconPath + treeIconName(folder, open);
    }
    var group = item.lastElementChild;
    if (open && !folder.isDrawn) {
      var out = [];
      treeGroupHtml(folder, out);
      item.insertAdjacentHTML('beforeend', out.join(''));
    } else if (group !== row) {
      group.style.display = open ? '' : 'none';
      // Keyboard focus must not stay on a row that has just been hidden.
      if (!open && treeCurrentItem && group.contains(treeCurrentItem)) {
        treeMakeCurrent(item, group.contains(document.activeElement));
      }
    }
  }
  treeSaveState();
}


// ---- Mouse and keyboard

function treeMakeCurrent(item, focus) {
  if (treeCurrentItem && treeCurrentItem !== item) {
    treeCurrentItem.removeAttribute('tabindex');
  }
  treeCurrentItem = item;
  item.tabIndex = 0;
  if (focus) {
    // A folder's element holds all of its open contents, so the browser
    // would count it as in view while its own row is far off.
    item.focus({preventScroll: true});
    treeRowElement(item).scrollIntoView({block: 'nearest', inline: 'nearest'});
  }
}

function treeOnClick(event) {
  var item = treeItemAround(event.target);
  if (!item) {
    return;
  }
  var node = treeNodeOf(item);
  var row = treeRowElement(item);
  if (event.target === row) {
    // The connector is drawn in the row's first 16 x 22 pixels.
    var box = row.getBoundingClientRect();
    var x = event.clientX - box.left;
    var y = event.clientY - box.top;
    if (treeHasChildren(node) && node !== treeRoot && x >= 0 && x < 16 && y >= 0 && y < 22) {
      treeSetOpen(node, !node.isOpen);
    }
    return;
  }
  var caption = row.lastElementChild;
  if (!caption || caption.tagName !== 'A' || !caption.contains(event.target)) {
    return;
  }
  // A click on a caption.
  treeMakeCurrent(item, false);
  if (treeOptions.highlight) {
    if (treeHighlighted) {
      treeHighlighted.className = '';
    }
    treeHighlighted = caption;
    caption.className = 'cvHighlight';
  }
  if (node.isFolder) {
    treeSetOpen(node, true);
    // The form for a caption without a destination: nothing to follow.
    if (node.hreference === 'javascript:undefined') {
      event.preventDefault();
    }
  }
}

function treeOnKey(event) {
  if (event.altKey || event.ctrlKey || event.metaKey) {
    return;
  }
  var item = treeItemAround(event.target);
  if (!item) {
    return;
  }
  var node = treeNodeOf(item);
  var expandable = treeHasChildren(node) && node !== treeRoot;
  var next = null;
  switch (event.key) {
    case 'ArrowDown':
      next = treeNextItem(item);
      break;
    case 'ArrowUp':
      next = treePreviousItem(item);
      break;
    case 'Home':
      next = treeArea.firstElementChild;
      break;
    case 'End':
      next = treeLastVisible(treeArea.firstElementChild);
      break;
    case 'ArrowRight':
      if (expandable && !node.isOpen) {
        treeSetOpen(node, true);
      } else if (treeHasChildren(node)) {
        next = treeNextItem(item);
      }
      break;
    case 'ArrowLeft':
      if (expandable && node.isOpen) {
        treeSetOpen(node, false);
      } else {
        next = treeParentItem(item);
      }
      break;
    case 'Enter':
      // A focused link already follows itself on Enter.
      if (event.target.tagName === 'A') {
        return;
      }
      var caption = treeRowElement(item).lastElementChild;
      if (caption && caption.tagName === 'A') {
        caption.click();
      } else if (expandable) {
        treeSetOpen(node, !node.isOpen);
      }
      break;
    default:
      return;
  }
  event.preventDefault();
  if (next) {
    treeMakeCurrent(next, true);
  }
}


// ---- Building and drawing the tree where the page calls this

function initializeDocument() {
  var root = window.level0;
  if (treeRoot || !(root instanceof TreeFolder)) {
    return;
  }
  treeRoot = root;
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
  treeNumber(treeRoot);
  for (var i = 0; i < treeGlyphNames.length; i++) {
    var image = new Image();
    image.src = treeOptions.iconPath + treeGlyphNames[i];
    treePreloaded.push(image);
  }
  treeSetStartState();

  var out = [];
  treeItemHtml(treeRoot, out);
  var className = 'cvTree' + (treeOptions.wrapText ? '' : ' cvNoWrap') + (treeOptions.useIcons ? ' cvIcons' : '');

  if (!treeOptions.interactive) {
    // Without a way to add markup later the whole tree is written open, now.
    document.write('<style>' + treeStyleText() + '</style><div class="' + className + '" role="tree">' + out.join('') + '</div>');
    return;
  }

  var style = document.createElement('style');
  style.appendChild(document.createTextNode(treeStyleText()));
  (document.head || document.documentElement).appendChild(style);

  treeArea = document.createElement('div');
  treeArea.className = className;
  treeArea.setAttribute('role', 'tree');
  treeArea.setAttribute('aria-labelledby', 'cvC0');
  treeArea.insertAdjacentHTML('beforeend', out.join(''));
  treeArea.addEventListener('click', treeOnClick, false);
  treeArea.addEventListener('keydown', treeOnKey, false);
  treeCurrentItem = treeArea.firstElementChild;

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
}


window.gFld = gFld;
window.insFld = insFld;
window.insDoc = insDoc;
window.gLnk = gLnk;
window.setItemLink = setItemLink;
window.initializeDocument = initializeDocument;
}());
