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

// Drawn where the page calls this: beside the calling script element, else
// in the tree's span, else at the end of the body.
function treePlaceArea() {
  var here = document.currentScript;
  if (!here && document.readyState === 'loading') {
    var scripts = document.getElementsByTagName('script');
    here = scripts[scripts.length - 1];
  }
  if (here && here.parentNode) {
    here.parentNode.insertBefore(treeArea, here);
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
  place.appendChild(treeArea);
}

function initializeDocument() {
  var root = window.level0;
  if (treeOptions || !(root instanceof TreeFolder) || root.slot < 0) {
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
  treePlaceArea();
  treeAddOnResults('placed');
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
