// ---- Showing a node the reader has asked for (a search result), wherever
// it stands in the tree: the folders above it opened, its row in view,
// marked and focused.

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
  treeShowFocus(true);
  element.focus({preventScroll: true});
}
