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
      break;
    }
  }
  treeExtraIndex();
  if (treeSplit !== null) {
    treeSplit.drawn();
  }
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

function treeSetOpen(folder, open) {
  if (open && treeSplit !== null && treeOpen[folder] !== 1) {
    if (treeSplit.pending(folder)) {
      treeSplit.open(folder);
      return;
    }
    treeSplit.opened(folder);
  }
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

