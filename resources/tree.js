// Corvasel page script: browser detection, then the folder tree.
//
// The page carries every line of this file inside a script element, each
// line followed by an empty one. So the file stays ASCII, never breaks a
// line inside a literal, and holds nothing the HTML parser could read as
// the end of the script element or the start of a comment.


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
  if ('MozAppearance' in style) {
    info.family = 'gecko';
  } else if ('webkitAppearance' in style || 'WebkitAppearance' in style) {
    info.family = ('webkitRequestFileSystem' in window || 'userAgentData' in nav) ? 'chromium' : 'webkit';
  }
  var versionPatterns = {
    gecko: /(?:Firefox|rv:)\/?(\d+)/,
    chromium: /(?:Chrome|Chromium)\/(\d+)/,
    webkit: /(?:Version|AppleWebKit)\/(\d+)/,
    other: /\/(\d+)/
  };
  var found = versionPatterns[info.family].exec(ua);
  info.version = found ? parseInt(found[1], 10) : 0;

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

var xbBrowser = xbDetectBrowser();


// ---- Settings. The page assigns its own values after this script; they
// are read only when initializeDocument() runs.

var USETEXTLINKS = 0;
var STARTALLOPEN = 0;
var USEFRAMES = 1;
var USEICONS = 1;
var WRAPTEXT = 0;
var PRESERVESTATE = 0;
var ICONPATH = '';
var HIGHLIGHT = 0;

// The root folder; the page's root statement assigns it.
var level0;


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

function treeImageUrl(name) {
  return treeEscape(treeOptions.iconPath + name);
}

function treeIsLast(node) {
  var siblings = node.parent.children;
  return siblings[siblings.length - 1] === node;
}

function treeConnectorName(node, isOpen) {
  var last = treeIsLast(node) ? 'last' : '';
  if (node.isFolder && node.children.length) {
    return 'ftv2' + (isOpen ? 'm' : 'p') + last + 'node.bmp';
  }
  return 'ftv2' + last + 'node.bmp';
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
// page's address, so two pages never share their state.

function treeStorageKey() {
  return 'clickedFolder ' + String(window.location.href).split('#')[0];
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
  document.cookie = 'clickedFolder=' + value + '; path=/';
  if (xbBrowser.canStore) {
    try {
      window.localStorage.setItem(treeStorageKey(), value);
    } catch (refused) {
      // The cookie still holds it.
    }
  }
}

function treeSetStartState() {
  var startOpen = treeOptions.startAllOpen || !xbBrowser.canInsertHTML;
  for (var i = 0; i < treeFolders.length; i++) {
    treeFolders[i].isOpen = startOpen;
  }
  var stored = (treeOptions.preserveState && xbBrowser.canInsertHTML) ? treeReadState() : null;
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
}


// ---- Drawing. Each row is a table of 16 x 22 glyph columns and a caption
// cell; a folder's rows are built as one piece of markup when it first
// opens, so a large tree costs nothing until it is looked at.

function treeGlyphCell(name, withLine, extraClass) {
  return '<td' + (withLine ? ' class="cvLine"' : '') + '><img class="cvGlyph' + (extraClass || '') + '" src="' + treeImageUrl(name) + '" width="16" height="22" alt=""></td>';
}

function treeCaptionCell(node, isOpen) {
  var html = '<td class="cvText">';
  if (treeOptions.useIcons) {
    html += '<img class="cvIcon" src="' + treeImageUrl(treeIconName(node, isOpen)) + '" alt="">';
  } else {
    html += '<img src="' + treeImageUrl('ftv2blank.bmp') + '" width="' + (node.isFolder ? 2 : 3) + '" height="2" alt="">';
  }
  var href = node.isFolder ? node.hreference : node.link;
  var target = node.isFolder ? treeOptions.folderTarget : node.target;
  if (treeOptions.textLinks) {
    html += '<a id="cvCap' + node.id + '" href="' + treeEscape(href) + '" target="' + treeEscape(target) + '"' + (target === '_blank' ? ' rel="noopener"' : '') + ' tabindex="-1">' + node.description + '</a>';
  } else {
    html += '<span id="cvCap' + node.id + '">' + node.description + '</span>';
  }
  return html + '</td>';
}

// Appends to out the markup of node's row and, where it is open, of its
// contents. prefix holds the ancestor columns of the row.
function treeItemHtml(node, prefix, out) {
  var isRoot = node === treeRoot;
  var hasChildren = node.isFolder && node.children.length > 0;
  var isOpen = hasChildren && node.isOpen;
  var isLast = isRoot || treeIsLast(node);
  var item = '<div role="treeitem" id="cvItem' + node.id + '" tabindex="' + (isRoot ? 0 : -1) + '"';
  if (hasChildren) {
    item += ' aria-expanded="' + isOpen + '"';
  }
  if (node.isFolder) {
    // Otherwise the name of a folder would take in all of its contents.
    item += ' aria-labelledby="cvCap' + node.id + '"';
  }
  item += '><table class="cvRow" border="0" cellspacing="0" cellpadding="0"><tr>' + prefix;
  if (!isRoot) {
    item += treeGlyphCell(treeConnectorName(node, isOpen), !isLast, hasChildren && treeOptions.interactive ? ' cvToggle' : '');
  }
  out.push(item + treeCaptionCell(node, isOpen) + '</tr></table>');
  if (isOpen) {
    treeGroupHtml(node, isRoot ? '' : prefix + treeGlyphCell(isLast ? 'ftv2blank.bmp' : 'ftv2vertline.bmp', !isLast), out);
  }
  out.push('</div>');
}

function treeGroupHtml(folder, prefix, out) {
  out.push('<div role="group">');
  for (var i = 0; i < folder.children.length; i++) {
    treeItemHtml(folder.children[i], prefix, out);
  }
  out.push('</div>');
  folder.isDrawn = true;
}

// The ancestor columns of the rows of folder's contents.
function treeChildPrefix(folder) {
  var cells = [];
  for (var node = folder; node !== treeRoot; node = node.parent) {
    var isLast = treeIsLast(node);
    cells.unshift(treeGlyphCell(isLast ? 'ftv2blank.bmp' : 'ftv2vertline.bmp', !isLast));
  }
  return cells.join('');
}

function treeStyleText() {
  var line = String(treeOptions.iconPath + 'ftv2vertline.bmp').replace(/["\\\n\r]/g, '\\$&');
  return '.cvTree .cvRow td { padding: 0; vertical-align: top; }' +
    ' .cvTree .cvGlyph { display: block; border: 0; }' +
    ' .cvTree .cvLine { background: url("' + line + '") repeat-y; }' +
    ' .cvTree .cvRow td.cvText { height: 22px; vertical-align: middle; }' +
    ' .cvTree .cvText img { border: 0; vertical-align: middle; }' +
    ' .cvTree .cvToggle { cursor: pointer; }' +
    ' .cvNoWrap .cvText { white-space: nowrap; }' +
    ' .cvTree [role=treeitem]:focus { outline: none; }' +
    ' .cvTree [role=treeitem]:focus-visible > table .cvText { outline: 1px dotted #000000; }' +
    ' .cvTree .cvHighlight { background-color: #c0d2ec; }';
}

function treeItemOf(node) {
  return document.getElementById('cvItem' + node.id);
}

function treeNodeOf(item) {
  return treeNodes[parseInt(item.id.substring(6), 10)];
}

function treeGroupOf(item) {
  var last = item.lastElementChild;
  return last && last.getAttribute('role') === 'group' ? last : null;
}

function treeSetOpen(folder, open) {
  if (folder === treeRoot || !folder.isFolder || !folder.children.length || folder.isOpen === open) {
    return;
  }
  folder.isOpen = open;
  var item = treeItemOf(folder);
  if (item) {
    item.setAttribute('aria-expanded', String(open));
    var row = item.firstElementChild;
    var connector = row.querySelector('.cvToggle');
    if (connector) {
      connector.src = treeOptions.iconPath + treeConnectorName(folder, open);
    }
    var icon = row.querySelector('.cvIcon');
    if (icon) {
      icon.src = treeOptions.iconPath + treeIconName(folder, open);
    }
    var group = treeGroupOf(item);
    if (open && !folder.isDrawn) {
      var out = [];
      treeGroupHtml(folder, treeChildPrefix(folder), out);
      item.insertAdjacentHTML('beforeend', out.join(''));
    } else if (group) {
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

// The row element (treeitem) that holds element, or null.
function treeItemAround(element) {
  for (; element && element !== treeArea; element = element.parentNode) {
    if (element.nodeType === 1 && element.getAttribute('role') === 'treeitem') {
      return element;
    }
  }
  return null;
}

function treeMakeCurrent(item, focus) {
  if (treeCurrentItem && treeCurrentItem !== item) {
    treeCurrentItem.tabIndex = -1;
  }
  treeCurrentItem = item;
  item.tabIndex = 0;
  if (focus) {
    item.focus();
  }
}

function treeOnClick(event) {
  for (var element = event.target; element && element !== treeArea; element = element.parentNode) {
    if (element.nodeType !== 1) {
      continue;
    }
    if (/(^| )cvToggle( |$)/.test(element.className)) {
      var folder = treeNodeOf(treeItemAround(element));
      treeSetOpen(folder, !folder.isOpen);
      return;
    }
    if (element.id && element.id.indexOf('cvCap') === 0) {
      var node = treeNodes[parseInt(element.id.substring(5), 10)];
      var item = treeItemOf(node);
      if (item) {
        treeMakeCurrent(item, false);
      }
      if (treeOptions.highlight) {
        if (treeHighlighted) {
          treeHighlighted.className = '';
        }
        treeHighlighted = element;
        element.className = 'cvHighlight';
      }
      if (node.isFolder) {
        treeSetOpen(node, true);
        // The form for a caption without a destination: nothing to follow.
        if (node.hreference === 'javascript:undefined') {
          event.preventDefault();
        }
      }
      return;
    }
  }
}

function treeNextItem(item) {
  var group = treeGroupOf(item);
  if (group && group.style.display !== 'none' && group.firstElementChild) {
    return group.firstElementChild;
  }
  while (item) {
    if (item.nextElementSibling) {
      return item.nextElementSibling;
    }
    var parentGroup = item.parentNode;
    if (!parentGroup || parentGroup === treeArea) {
      return null;
    }
    item = parentGroup.parentNode;
  }
  return null;
}

function treeLastVisible(item) {
  for (;;) {
    var group = treeGroupOf(item);
    if (!group || group.style.display === 'none' || !group.lastElementChild) {
      return item;
    }
    item = group.lastElementChild;
  }
}

function treePreviousItem(item) {
  if (item.previousElementSibling) {
    return treeLastVisible(item.previousElementSibling);
  }
  var parentGroup = item.parentNode;
  return parentGroup && parentGroup !== treeArea ? parentGroup.parentNode : null;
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
  var expandable = node.isFolder && node.children.length > 0 && node !== treeRoot;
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
      } else if (node.isFolder && node.isOpen) {
        next = treeNextItem(item);
      }
      break;
    case 'ArrowLeft':
      if (expandable && node.isOpen) {
        treeSetOpen(node, false);
      } else if (node !== treeRoot) {
        next = item.parentNode.parentNode;
      }
      break;
    case 'Enter':
      // A focused link already follows itself on Enter.
      if (event.target.tagName === 'A') {
        return;
      }
      var caption = document.getElementById('cvCap' + node.id);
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
  if (treeRoot || !level0 || !level0.isFolder) {
    return;
  }
  treeRoot = level0;
  treeOptions = {
    textLinks: treeSetting(USETEXTLINKS),
    startAllOpen: treeSetting(STARTALLOPEN),
    folderTarget: treeSetting(USEFRAMES) ? 'basefrm' : '_top',
    useIcons: treeSetting(USEICONS),
    wrapText: treeSetting(WRAPTEXT),
    preserveState: treeSetting(PRESERVESTATE),
    highlight: treeSetting(HIGHLIGHT),
    iconPath: ICONPATH === undefined || ICONPATH === null ? '' : String(ICONPATH),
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
  treeItemHtml(treeRoot, '', out);
  var className = 'cvTree' + (treeOptions.wrapText ? '' : ' cvNoWrap');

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
  treeArea.setAttribute('aria-labelledby', 'cvCap0');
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
