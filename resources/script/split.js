// ---- A split page (PARTSFOLDER): the page carries the top folders, and
// each folder's entries come from a part beside the page, loaded the first
// time the folder is opened; a folder of very many entries comes in several
// parts, the next one loaded when the reader has scrolled to the end of
// those loaded. Parts come in packs, files that hold the parts of
// neighbouring folders; "insPart(folder, id, packs, entries)" says where a
// folder's entries are (part K in pack packs[K]), and "treePart(id, k,
// level, statements)" is how a pack hands a part over. Only the part of a
// folder that is opened runs; the others wait, those of PART_KEPT_PACKS
// packs at most, and a pack let go is loaded again when one of its parts is
// wanted. The parts run the same statements as the page. Open folders are
// remembered by their ids, which stay the same whichever parts have been
// loaded.

// The folders that have entries elsewhere, by slot and by id.
var partBySlot = new Map();
var partById = new Map();
// Folders some of whose parts are loaded and some not.
var partUnfinished = new Set();
// Ids of remembered open folders not yet in the tree.
var partRemembered = new Set();
var partWaiting = [];

// A part not in after this many milliseconds says that it is on its way.
var PART_SLOW = 150;
var PART_LOADING = '\u8f09\u5165\u4e2d\u2026';

// The parts handed over and not yet run, by "id.k", and the packs they came
// in, the first come first.
var partWaitingToRun = new Map();
var partKeptPacks = new Map();
var PART_KEPT_PACKS = 8;

var PART_FAILED = '\u7121\u6cd5\u8f09\u5165\u9019\u500b\u8cc7\u6599\u593e\u7684\u5167\u5bb9\uff0c\u518d\u6b21\u958b\u555f\u6642\u91cd\u8a66';
// "This page has been updated, please reload", the last two words a button.
var PART_UPDATED = '\u6b64\u9801\u5df2\u66f4\u65b0\uff0c\u8acb';
var PART_RELOAD = '\u91cd\u65b0\u8f09\u5165';
// How long the script that names the current folder may take to come.
var PART_CHECK_LIMIT = 5000;

function insPart(folder, id, packs, entries) {
  if (!(folder instanceof TreeFolder) || folder.slot < 0 || partById.has(id) || !Array.isArray(packs)) {
    return;
  }
  var part = {id: id, slot: folder.slot, folder: folder, packs: packs, parts: packs.length, entries: Number(entries),
    loaded: 0, loading: false, failed: false, open: false, slow: false, timer: 0};
  partBySlot.set(folder.slot, part);
  partById.set(id, part);
}

function partOfNode(node) {
  return partBySlot.get(treeSlot[node]);
}

// Each slot's node, or -1, made from treeSlot when first asked for after the
// tree was numbered or a splice moved its nodes. A splice copies every node
// anyway, so making it anew costs a splice one pass more, while a lookup
// (for each unfinished folder on every draw, for each part when all are
// loaded) no longer goes through the whole tree.
var partNodeBySlot = null;

// From the last node down, so that a slot met twice keeps its first node.
function partNodesBySlot() {
  var nodeBySlot = new Int32Array(slotCaption.length).fill(-1);
  for (var node = treeCount - 1; node >= 0; node--) {
    nodeBySlot[treeSlot[node]] = node;
  }
  return nodeBySlot;
}

// The node of slot, or -1 when the tree does not hold it (yet).
function partNodeOfSlot(slot) {
  if (treeSlot === null) {
    return -1;
  }
  partNodeBySlot = partNodeBySlot || partNodesBySlot();
  return slot < partNodeBySlot.length ? partNodeBySlot[slot] : -1;
}

function partNodeOf(part) {
  return partNodeOfSlot(part.slot);
}

// A folder whose first part has not come yet.
function partPending(node) {
  var part = partOfNode(node);
  return !!part && part.parts > 0 && part.loaded === 0;
}

// The pack that holds the folder's next part.
function partFileName(part) {
  return part.packs[part.loaded] + '.js';
}

// The row shows the folder's state anew.
function partRedrawRow(node) {
  var element = treeDrawn.get(node);
  if (element) {
    element.parentNode.removeChild(element);
    treeDrawn.delete(node);
    treeDraw();
  }
}

// Loads the folder's next part; open: the folder opens once it has come.
function partLoad(part, open) {
  part.open = part.open || open;
  if (part.loading || part.loaded >= part.parts) {
    return;
  }
  part.loading = true;
  part.timer = window.setTimeout(function () {
    part.timer = 0;
    if (part.loading) {
      part.slow = true;
      partRedrawRow(partNodeOf(part));
    }
  }, PART_SLOW);
  var wasFailed = part.failed;
  part.failed = false;
  if (wasFailed) {
    partRedrawRow(partNodeOf(part));
  }
  var file = partFileName(part);
  pageFiles.load(file, function () {
    partLoaded(part, file);
  });
}

// The pack is here (or could not be loaded): the folder's part runs.
function partLoaded(part, file) {
  part.loading = false;
  window.clearTimeout(part.timer);
  part.timer = 0;
  if (part.slow) {
    part.slow = false;
    partRedrawRow(partNodeOf(part));
  }
  if (!partRun(part)) {
    // A pack that lacks the part is loaded again when the folder is opened again.
    pageFiles.forget(file);
    partLetGoOf(file);
    partFailed(part);
  } else if (part.open && part.loaded === 1) {
    part.open = false;
    treeSetOpen(partNodeOf(part), true);
  } else {
    // The next part, if the view has reached the end of this one.
    partDrawn();
  }
  treeAddOnResults('partDone');
}

// A pack hands a part over: it waits until its folder wants it.
function treePart(id, k, level, statements) {
  if (typeof statements !== 'function') {
    return;
  }
  var file = pageFiles.current();
  var key = id + '.' + k;
  if (!partKeptPacks.has(file)) {
    partKeptPacks.set(file, []);
    partKeepWithin(file);
  }
  partKeptPacks.get(file).push(key);
  partWaitingToRun.set(key, {level: level, statements: statements});
  if (file !== '') {
    pageFiles.ran(file);
  }
}

// Past PART_KEPT_PACKS packs, the parts of the first that came are let go.
function partKeepWithin(newest) {
  var iterator = partKeptPacks.keys();
  for (var next = iterator.next(); partKeptPacks.size > PART_KEPT_PACKS && !next.done; next = iterator.next()) {
    if (next.value !== newest) {
      pageFiles.forget(next.value);
      partLetGoOf(next.value);
    }
  }
}

function partLetGoOf(file) {
  var keys = partKeptPacks.get(file) || [];
  for (var i = 0; i < keys.length; i++) {
    partWaitingToRun.delete(keys[i]);
  }
  partKeptPacks.delete(file);
}

// The folder's next part runs, with auxL naming the folder, and what it
// inserts joins the tree after the folder's entries so far; false where
// its pack did not hand it over.
function partRun(part) {
  var key = part.id + '.' + part.loaded;
  var piece = partWaitingToRun.get(key);
  if (!piece || partNodeOf(part) < 0) {
    return false;
  }
  partWaitingToRun.delete(key);
  slotInserted = [];
  window['aux' + piece.level] = part.folder;
  piece.statements();
  part.loaded++;
  if (part.loaded < part.parts) {
    partUnfinished.add(part);
  } else {
    partUnfinished.delete(part);
  }
  partSplice(partNodeOf(part));
  return true;
}

// The numbers of node and of the nodes below it, after count new nodes
// have come in at place.
function partShifted(value, place, count) {
  return value >= place ? value + count : value;
}

// Puts the entries just inserted below folder after its entries so far:
// every node from there on moves down by their number.
function partSplice(folder) {
  var anchor = partViewAnchor();
  var slots = slotCaption.length;
  var bySlot = treeEntriesBySlot(slots);
  var made = treeWalkNumbering(treeSlot[folder], slots, bySlot.first, bySlot.entries);
  var count = made.numbered - 1;
  if (count <= 0) {
    return;
  }
  var place = treeEnd[folder];
  var total = treeCount + count;
  var slot = new Int32Array(total);
  var end = new Int32Array(total);
  var parent = new Int32Array(total);
  var position = new Int32Array(total);
  var entries = new Int32Array(total);
  var open = new Uint8Array(total);
  var node;
  for (node = 0; node < treeCount; node++) {
    var to = partShifted(node, place, count);
    slot[to] = treeSlot[node];
    end[to] = treeEnd[node] > place || (treeEnd[node] === place && node <= folder) ? treeEnd[node] + count : treeEnd[node];
    parent[to] = treeParent[node] < 0 ? -1 : partShifted(treeParent[node], place, count);
    position[to] = treePosition[node];
    entries[to] = treeEntries[node];
    open[to] = treeOpen[node];
  }
  for (var i = 1; i <= count; i++) {
    node = place + i - 1;
    slot[node] = made.slotOf[i];
    end[node] = place + made.end[i] - 1;
    parent[node] = made.parent[i] === 0 ? folder : place + made.parent[i] - 1;
    position[node] = made.position[i] + (made.parent[i] === 0 ? treeEntries[folder] : 0);
    entries[node] = made.count[i];
  }
  entries[folder] += made.count[0];
  treeSlot = slot;
  treeEnd = end;
  treeParent = parent;
  treePosition = position;
  treeEntries = entries;
  treeOpen = open;
  treeCount = total;
  partNodeBySlot = null;
  partShiftVisible(folder, place, count);
  treeCurrent = partShifted(treeCurrent, place, count);
  treeHighlighted = treeHighlighted < 0 ? -1 : partShifted(treeHighlighted, place, count);
  partRedrawAll();
  if (anchor) {
    partKeepAnchor(partShifted(anchor.node, place, count), anchor.top);
  }
  treeAddOnResults('changed');
  partOpenRemembered(place, place + count);
}

function partShiftVisible(folder, place, count) {
  var visible = treeVisible;
  for (var i = 0; i < treeVisibleCount; i++) {
    visible[i] = partShifted(visible[i], place, count);
  }
  var index = treeRowIndex(folder);
  if (index < 0 || !treeOpen[folder]) {
    return;
  }
  var at = treeLowerBound(place, 0, treeVisibleCount);
  var total = treeVisibleCount + count;
  if (total > visible.length) {
    var grown = new Int32Array(Math.max(total, visible.length * 2));
    grown.set(visible.subarray(0, treeVisibleCount));
    visible = grown;
    treeVisible = grown;
  }
  visible.copyWithin(at + count, at, treeVisibleCount);
  for (var k = 0; k < count; k++) {
    visible[at + k] = place + k;
  }
  treeVisibleCount = total;
}

// The row that the view keeps in place while entries come in above it:
// the current row where it shows in the window, else the first row that
// does; its node and its top in the window.
function partViewAnchor() {
  if (!treeArea) {
    return null;
  }
  var view = window.innerHeight || document.documentElement.clientHeight || 800;
  var shows = function (element) {
    var box = element.getBoundingClientRect();
    return box.bottom > 0 && box.top < view && box.height > 0 ? box.top : null;
  };
  var current = treeDrawn.get(treeCurrent);
  var top = current ? shows(current) : null;
  if (top !== null) {
    return {node: treeCurrent, top: top};
  }
  var anchor = null;
  treeDrawn.forEach(function (element, node) {
    var at = shows(element);
    if (at !== null && at >= 0 && (anchor === null || node < anchor.node)) {
      anchor = {node: node, top: at};
    }
  });
  return anchor;
}

// Scrolls the window so that node's row stands at top again: first where its
// place says, then, once drawn and measured there, where it really is.
function partKeepAnchor(node, top) {
  var index = treeRowIndex(node);
  if (index < 0) {
    return;
  }
  treeExtraIndex();
  window.scrollBy(0, treeArea.getBoundingClientRect().top + treeOffset(index) - top);
  treeDraw();
  var element = treeDrawn.get(node);
  if (element) {
    window.scrollBy(0, element.getBoundingClientRect().top - top);
  }
}

// Numbers have moved: every row is drawn anew, and the focus, if a row had
// it, goes back to the current row.
function partRedrawAll() {
  var focused = treeArea && treeArea.contains(document.activeElement);
  treeDrawn.forEach(function (element) {
    element.parentNode.removeChild(element);
  });
  treeDrawn.clear();
  treeExtra = null;
  treeExtraRows = null;
  if (!treeArea) {
    return;
  }
  treeDraw();
  if (focused && treeDrawn.has(treeCurrent)) {
    treeDrawn.get(treeCurrent).focus({preventScroll: true});
  }
}

// Remembered folders among nodes [from, to) open, loading what they need.
function partOpenRemembered(from, to) {
  for (var node = from; node < to && partRemembered.size; node++) {
    var part = partOfNode(node);
    if (part && partRemembered.has(part.id)) {
      partRemembered.delete(part.id);
      partOpen(node);
    }
  }
}

function partOpen(node) {
  var part = partOfNode(node);
  if (part && partPending(node)) {
    partLoad(part, true);
  } else {
    treeSetOpen(node, true);
  }
}

// After drawing: the next part of an open folder whose loaded entries end
// in or near the view.
function partDrawn() {
  partUnfinished.forEach(function (part) {
    if (part.loading || part.failed) {
      return;
    }
    var node = partNodeOf(part);
    if (node < 0 || !treeOpen[node] || treeRowIndex(node) < 0) {
      return;
    }
    var last = treeLowerBound(treeEnd[node], 0, treeVisibleCount) - 1;
    if (last <= treeLastDrawn) {
      partLoad(part, false);
    }
  });
}

// Loads every part not yet loaded, a few at a time; then calls done. True
// when everything is loaded already.
function partLoadEverything(done) {
  var waiting = [];
  partById.forEach(function (part) {
    if (part.loaded < part.parts && !part.failed && partNodeOf(part) >= 0) {
      waiting.push(part);
    }
  });
  if (!waiting.length) {
    return true;
  }
  partWaiting.push(done);
  waiting.forEach(function (part) {
    partLoad(part, false);
  });
  return false;
}

function partAfterLoad() {
  if (!partWaiting.length) {
    return;
  }
  var busy = false;
  partById.forEach(function (part) {
    busy = busy || part.loading;
  });
  if (busy) {
    return;
  }
  var callbacks = partWaiting;
  partWaiting = [];
  callbacks.forEach(function (callback) {
    callback();
  });
}

// The open folders by id, and those remembered but not yet reached.
function partStateNumbers() {
  var numbers = [];
  for (var node = 1; node < treeCount; node++) {
    var part = treeOpen[node] ? partOfNode(node) : null;
    if (part) {
      numbers.push(part.id);
    }
  }
  partRemembered.forEach(function (id) {
    numbers.push(id);
  });
  return numbers;
}

function partRemember(ids) {
  for (var i = 0; i < ids.length; i++) {
    partRemembered.add(ids[i]);
  }
}

// ---- A part that did not come: its folder may be gone because a newer run
// replaced the page. The script beside the page, ".NAME.parts-current.js",
// names the folder of the page now in place; where that is not this page's,
// the row says that the page has been updated. Without the script (a page
// with no parts replaced this one), or where it names this page's folder,
// the part merely failed.

// Whether the script named a folder other than this page's.
var partUpdated = false;
// What waits for the script while it is on its way, else null.
var partChecking = null;

function partCurrentScriptSrc() {
  var found = /^(.*?)([^/]*)\.parts-\d{14}-[0-9a-f]{8}\/$/.exec(String(window.PARTSFOLDER));
  return found ? found[1] + '.' + found[2] + '.parts-current.js' : null;
}

function treeCurrentParts(folder) {
  if (typeof folder === 'string' && folder !== String(window.PARTSFOLDER)) {
    partUpdated = true;
  }
}

// Loads the script anew, then calls then; at once where the page is known
// to be updated, which no later run undoes.
function partCheckUpdated(then) {
  var src = partCurrentScriptSrc();
  if (partUpdated || !src) {
    then();
    return;
  }
  if (partChecking) {
    partChecking.push(then);
    return;
  }
  partChecking = [then];
  var script = document.createElement('script');
  script.charset = 'big5';
  script.setAttribute('charset', 'big5');
  var timer = 0;
  var done = function () {
    script.onload = null;
    script.onerror = null;
    window.clearTimeout(timer);
    if (script.parentNode) {
      script.parentNode.removeChild(script);
    }
    var waiting = partChecking;
    partChecking = null;
    waiting.forEach(function (call) {
      call();
    });
  };
  timer = window.setTimeout(done, PART_CHECK_LIMIT);
  script.onload = done;
  script.onerror = done;
  // Asked anew each time: a cache may hold what it said before the update.
  script.src = src + '?' + Date.now();
  (document.head || document.documentElement).appendChild(script);
}

// Says so in the folder's row once the script has told why.
function partFailed(part) {
  part.failed = true;
  part.told = false;
  partCheckUpdated(function () {
    part.told = true;
    if (partUpdated) {
      partListenForReload();
    }
    partRedrawRow(partNodeOf(part));
  });
}

var partReloadHeard = false;

// The reload button in a row: its click reloads the page, and the keys that
// press it are the button's, not the tree's.
function partListenForReload() {
  if (partReloadHeard) {
    return;
  }
  partReloadHeard = true;
  var isReload = function (target) {
    return !!target && target.className === 'cvPartReload';
  };
  document.addEventListener('click', function (event) {
    if (isReload(event.target)) {
      event.preventDefault();
      window.location.reload();
    }
  }, true);
  document.addEventListener('keydown', function (event) {
    if (isReload(event.target) && (event.key === 'Enter' || event.key === ' ' || event.key === 'Spacebar')) {
      event.stopPropagation();
    }
  }, true);
}

function partFailedHtml() {
  var text = partUpdated ? PART_UPDATED + '<button type="button" class="cvPartReload">' + PART_RELOAD + '</button>' : PART_FAILED;
  return '<div class="cvPartFailed" role="alert">' + text + '</div>';
}

function partRowMessage(node) {
  var part = partOfNode(node);
  if (part && part.failed) {
    return part.told ? ['', partFailedHtml()] : null;
  }
  if (part && part.slow) {
    return [' aria-busy="true"', '<div class="cvPartLoading" role="status">' + PART_LOADING + '</div>'];
  }
  return null;
}

// A folder's entries, counted whole whichever of its parts have come.
function partSetSize(node) {
  var part = partOfNode(node);
  return part && part.parts > 0 && part.entries >= 0 ? part.entries : treeEntries[node];
}

treeAddOns.push({
  options: function (options) {
    options.split = window.PARTSFOLDER !== undefined && options.interactive;
    if (options.split) {
      treeSplit = {
        pending: partPending,
        open: function (node) {
          partLoad(partOfNode(node), true);
        },
        // A folder opened again tries the part that failed before.
        opened: function (node) {
          var part = partOfNode(node);
          if (part && part.failed) {
            part.failed = false;
            partRedrawRow(node);
          }
        },
        drawn: partDrawn,
        setSize: partSetSize,
        loadEverything: partLoadEverything,
        stateNumbers: partStateNumbers,
        remember: partRemember
      };
    }
  },
  styleRules: function () {
    return treeOptions.split ? ['.cvTree .cvPartFailed { display: inline; color: #c00000; margin-right: 0.5em; }',
      '.cvTree .cvPartReload { font: inherit; color: #0000ee; background: none; border: 0; margin: 0; padding: 0;' +
        ' text-decoration: underline; cursor: pointer; }',
      '@media (pointer: coarse) { .cvTree .cvPartReload { min-width: 24px; min-height: 24px; } }',
      '.cvTree .cvPartLoading { display: inline; color: #505050; margin-right: 0.5em; }'] : [];
  },
  row: function (node) {
    return treeOptions.split ? partRowMessage(node) : null;
  },
  placed: function () {
    if (treeOptions.split) {
      partOpenRemembered(1, treeCount);
    }
  },
  partDone: partAfterLoad
});

window.insPart = insPart;
window.treePart = treePart;
window.treeCurrentParts = treeCurrentParts;
