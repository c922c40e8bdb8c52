// ---- Mouse and keyboard

// An unwrapped caption that is cut shows its whole text as a tooltip.
function treeOnHover(event) {
  var node = treeNodeAround(event.target);
  var row = node < 0 || treeOptions.wrapText ? null : treeDrawn.get(node);
  var caption = row ? row.lastElementChild : null;
  if (caption && !caption.title && caption.scrollWidth > caption.clientWidth) {
    caption.title = caption.textContent;
  }
}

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

// Enter and Space on a row, as the tree pattern has them: a folder opens or
// closes (a folder whose caption leads somewhere follows it on Enter, as a
// click does), Enter on a document follows its link as a click does, and
// Space never scrolls the page. False leaves the key to the browser.
function treeActivate(node, event) {
  var space = event.key !== 'Enter';
  var caption = treeDrawn.get(node).lastElementChild;
  var link = caption && caption.tagName === 'A' ? caption : null;
  if (treeIsFolder(node)) {
    var toggles = node !== 0 && treeHasChildren(node);
    if (!space && link && slotLink[treeSlot[node]] !== 'javascript:undefined') {
      if (event.target === link) {
        return false;
      }
      link.click();
    } else if (toggles) {
      treeSetOpen(node, !treeOpen[node]);
    }
    return true;
  }
  if (!space && link) {
    // A focused link already follows itself on Enter.
    if (event.target !== link) {
      link.click();
    }
    return event.target !== link;
  }
  return true;
}

// The focus mark follows the keyboard: some engines show none for a row
// that the script focuses, so the tree marks the focused row itself from a
// key (or a reveal) until the next press of a pointer.
function treeShowFocus(shown) {
  var name = treeArea.className.replace(/ cvKeys$/, '');
  treeArea.className = shown ? name + ' cvKeys' : name;
}

function treeOnKey(event) {
  if (event.altKey || event.ctrlKey || event.metaKey) {
    return;
  }
  var node = treeNodeAround(event.target);
  if (node < 0) {
    return;
  }
  treeShowFocus(true);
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
    case ' ':
    case 'Spacebar':
      if (!treeActivate(node, event)) {
        return;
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

