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

// The page's language for assistive technology, from its Content-Language
// line ("zh-tw" is written "zh-TW"), where the page's element has none.
function treeSetLanguage() {
  var root = document.documentElement;
  if (!root || root.getAttribute('lang')) {
    return;
  }
  var metas = document.getElementsByTagName('meta');
  for (var i = 0; i < metas.length; i++) {
    if (String(metas[i].getAttribute('http-equiv')).toLowerCase() === 'content-language') {
      var tag = String(metas[i].getAttribute('content')).split(',')[0].replace(/^\s+|\s+$/g, '');
      if (/^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*$/.test(tag)) {
        root.setAttribute('lang', tag.replace(/-([A-Za-z]{2})(?=-|$)/, function (all, region) {
          return '-' + region.toUpperCase();
        }).replace(/^[A-Za-z]+/, function (language) {
          return language.toLowerCase();
        }));
      }
      return;
    }
  }
}

// A phone lays the page out at its own width, not at a desktop's.
function treeSetViewport() {
  var metas = document.getElementsByTagName('meta');
  for (var i = 0; i < metas.length; i++) {
    if (String(metas[i].getAttribute('name')).toLowerCase() === 'viewport') {
      return;
    }
  }
  var viewport = document.createElement('meta');
  viewport.setAttribute('name', 'viewport');
  viewport.setAttribute('content', 'width=device-width, initial-scale=1');
  (document.head || document.documentElement).appendChild(viewport);
}

// The page's heading, for those who find their way by headings: the title,
// not shown.
function treeHeadingText() {
  return treeEscape(document.title || '');
}

// Without a way to add markup later the whole tree is written open, now.
function treeWriteWhole() {
  document.write('<style>' + treeStyleText() + '</style><main><h1 class="cvHidden">' + treeHeadingText() + '</h1><div class="' +
    treeClassName() + '" role="tree" aria-labelledby="cvC0">' + treeRowsHtml(treeVisible, 0, treeVisibleCount) + '</div></main>');
}

// The tree and the search above it stand in the page's main landmark.
var treeMain = null;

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
  treeArea.addEventListener('mouseover', treeOnHover, false);
  treeArea.addEventListener('mousedown', function () {
    treeShowFocus(false);
  }, false);

  treeMain = document.createElement('main');
  var heading = document.createElement('h1');
  heading.className = 'cvHidden';
  heading.textContent = document.title || '';
  treeMain.appendChild(heading);
  treeMain.appendChild(treeArea);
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
  treeSetLanguage();
  treeSetViewport();
  treeOptions = treeReadOptions();
  treeNumber(root.slot);
  treePreloadGlyphs();
  treeSetStartState();
  if (!treeOptions.interactive) {
    treeWriteWhole();
    return;
  }
  treeMakeArea();
  treePlace(treeMain);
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
