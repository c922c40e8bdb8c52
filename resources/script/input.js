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

