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
// On a split page: the folders whose entries are loaded later (split.js).
var treeSplit = null;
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
  return treeEnd[node] > node + 1 || (treeSplit !== null && treeSplit.pending(node));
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

// Each slot's entries, in the order of their insertion: the entries of slot
// s are entries[first[s], first[s + 1]).
function treeEntriesBySlot(slots) {
  var inserted = slotInserted;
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
  return {first: first, entries: entries};
}

// Numbers the nodes that hang below the root slot, depth first with each
// folder's entries in the order of their insertion. A slot met twice is
// numbered once. The result's arrays are by node number.
function treeWalkNumbering(rootSlot, slots, first, entries) {
  var seen = new Uint8Array(slots);
  var made = {
    slotOf: new Int32Array(slots),
    end: new Int32Array(slots),
    parent: new Int32Array(slots),
    position: new Int32Array(slots),
    count: new Int32Array(slots),
    numbered: 1
  };
  // The path from the root to the node being numbered, and how far each
  // folder on it has got through its entries.
  var pathNode = new Int32Array(slots);
  var pathNext = new Int32Array(slots);
  var depth = 0;
  seen[rootSlot] = 1;
  made.slotOf[0] = rootSlot;
  made.parent[0] = -1;
  made.position[0] = 1;
  pathNext[0] = first[rootSlot];
  while (depth >= 0) {
    var node = pathNode[depth];
    var next = pathNext[depth];
    if (next >= first[made.slotOf[node] + 1]) {
      made.end[node] = made.numbered;
      depth--;
      continue;
    }
    pathNext[depth] = next + 1;
    var slot = entries[next];
    if (!seen[slot]) {
      seen[slot] = 1;
      var number = made.numbered++;
      made.slotOf[number] = slot;
      made.parent[number] = node;
      made.position[number] = ++made.count[node];
      depth++;
      pathNode[depth] = number;
      pathNext[depth] = first[slot];
    }
  }
  return made;
}

// Numbers the nodes below the root slot and fills the tree's arrays.
function treeNumber(rootSlot) {
  var slots = slotCaption.length;
  var bySlot = treeEntriesBySlot(slots);
  var made = treeWalkNumbering(rootSlot, slots, bySlot.first, bySlot.entries);
  var numbered = made.numbered;
  treeCount = numbered;
  treeSlot = made.slotOf.subarray(0, numbered);
  treeEnd = made.end.subarray(0, numbered);
  treeParent = made.parent.subarray(0, numbered);
  treePosition = made.position.subarray(0, numbered);
  treeEntries = made.count.subarray(0, numbered);
  treeOpen = new Uint8Array(numbered);
  // Only what the drawing reads stays, unless parts insert more later.
  if (treeSplit === null) {
    slotParent = null;
    slotInserted = null;
  }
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

