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

// The settings as the page has assigned them by now.
function treeReadOptions() {
  var iconPath = window.ICONPATH;
  var options = {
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
  treeAddOnResults('options', [options]);
  return options;
}

function treePreloadGlyphs() {
  for (var i = 0; i < treeGlyphNames.length; i++) {
    var image = new Image();
    image.src = treeOptions.iconPath + treeGlyphNames[i];
    treePreloaded.push(image);
  }
}

function treeClassName() {
  return 'cvTree' + (treeOptions.wrapText ? '' : ' cvNoWrap') + (treeOptions.useIcons ? ' cvIcons' : '') +
    treeAddOnResults('treeClass').join('');
}

// Without a way to add markup later the whole tree is written open, now.
function treeWriteWhole() {
  document.write('<style>' + treeStyleText() + '</style><div class="' + treeClassName() + '" role="tree" aria-labelledby="cvC0">' +
    treeRowsHtml(treeVisible, 0, treeVisibleCount) + '</div>');
}

function treeMakeArea() {
  var style = document.createElement('style');
  style.appendChild(document.createTextNode(treeStyleText()));
  (document.head || document.documentElement).appendChild(style);

  treeArea = document.createElement('div');
  treeArea.className = treeClassName();
  treeArea.setAttribute('role', 'tree');
  treeLabel(treeArea);
  treeArea.addEventListener('click', treeOnClick, false);
  treeArea.addEventListener('keydown', treeOnKey, false);
}

// Put where the page calls this: beside the calling script element, else in
// the tree's span, else at the end of the body.
function treePlace(element) {
  var here = document.currentScript;
  if (!here && document.readyState === 'loading') {
    var scripts = document.getElementsByTagName('script');
    here = scripts[scripts.length - 1];
  }
  if (here && here.parentNode) {
    here.parentNode.insertBefore(element, here);
    return;
  }
  var spans = document.getElementsByTagName('span');
  var place = document.body;
  for (var i = 0; i < spans.length; i++) {
    if (/(^| )TreeviewSpanArea( |$)/.test(spans[i].className)) {
      place = spans[i];
      break;
    }
  }
  place.appendChild(element);
}

// A browser can take a page's statements for an empty script when their text
// is longer than it can hold: none of them runs, and the root is never made.
// One line then says so in place of an empty page.
var TREE_TOO_LARGE = '\u6b64\u6e05\u55ae\u592a\u5927\uff0c\u9019\u500b\u700f\u89bd\u5668\u7121\u6cd5\u8f09\u5165\u3002';

function treeSayTooLarge() {
  if (!xbBrowser.canInsertHTML) {
    document.write('<div class="cvTooLarge" role="alert">' + TREE_TOO_LARGE + '</div>');
    return;
  }
  var line = document.createElement('div');
  line.className = 'cvTooLarge';
  line.setAttribute('role', 'alert');
  line.textContent = TREE_TOO_LARGE;
  treePlace(line);
}

// Some browsers also drop the rest of the page after statements too long to
// hold, the call of initializeDocument() with it: the page's load then says
// so where the tree would have been drawn.
function treeOnLoad() {
  if (!treeOptions && window.level0 === undefined) {
    treeOptions = {};
    treeSayTooLarge();
  }
}

function initializeDocument() {
  var root = window.level0;
  if (treeOptions) {
    return;
  }
  if (root === undefined) {
    treeOptions = {};
    treeSayTooLarge();
    return;
  }
  if (!(root instanceof TreeFolder) || root.slot < 0) {
    return;
  }
  treeOptions = treeReadOptions();
  treeNumber(root.slot);
  treePreloadGlyphs();
  treeSetStartState();
  if (!treeOptions.interactive) {
    treeWriteWhole();
    return;
  }
  treeMakeArea();
  treePlace(treeArea);
  treeAddOnResults('placed');
  treeDraw();
  document.addEventListener('scroll', treeOnScroll, {capture: true, passive: true});
  window.addEventListener('resize', treeOnResize, false);
  // Fonts and the rest of the page may have moved or rewrapped the rows.
  window.addEventListener('load', treeOnResize, false);
}


if (xbBrowser.canInsertHTML) {
  window.addEventListener('load', treeOnLoad, false);
}

window.gFld = gFld;
window.insFld = insFld;
window.insDoc = insDoc;
window.gLnk = gLnk;
window.setItemLink = setItemLink;
window.initializeDocument = initializeDocument;
