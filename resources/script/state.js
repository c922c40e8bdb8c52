// ---- Remembered state: the open folders as "n^n^...^", in a cookie as
// the page has always kept it, and in localStorage because some browsers
// keep no cookies for pages opened from disk. The storage key carries the
// page's address and the cookie the page's path, so two pages never share
// their state.

// Room for the numbers in the cookie, with its name: 4,000 bytes in all.
var TREE_COOKIE_ROOM = 4000 - 'clickedFolder='.length;

function treeStorageKey() {
  return 'clickedFolder ' + String(window.location.href).split('#')[0];
}

// The cookie belongs to this page alone: its path is the page's own, so a
// second page on the same site neither reads nor overwrites it. A ";" would
// end the attribute; written as "%3B" the path matches no page, and the
// state lives in localStorage only, which is still this page's own.
function treeCookiePath() {
  return String(window.location.pathname || '/').replace(/;/g, '%3B');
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

function treeOpenNodes() {
  var nodes = [];
  for (var node = 0; node < treeCount; node++) {
    if (treeOpen[node]) {
      nodes.push(node);
    }
  }
  return nodes;
}

function treeSaveState() {
  if (!treeOptions.preserveState) {
    return;
  }
  var value = '';
  var cookie = null;
  // A split page numbers its folders by ids that loading leaves alone.
  var numbers = treeSplit !== null ? treeSplit.stateNumbers() : treeOpenNodes();
  for (var i = 0; i < numbers.length; i++) {
    var more = numbers[i] + '^';
    // A browser refuses a cookie of more than 4,096 bytes and would keep
    // an old one: the cookie keeps the first folders that fit.
    if (cookie === null && value.length + more.length > TREE_COOKIE_ROOM) {
      cookie = value;
    }
    value += more;
  }
  document.cookie = 'clickedFolder=' + (cookie === null ? value : cookie) + '; path=' + treeCookiePath();
  if (xbBrowser.canStore) {
    try {
      window.localStorage.setItem(treeStorageKey(), value);
    } catch (refused) {
      // The cookie still holds it.
    }
  }
}

function treeSetStartState() {
  var startOpen = treeOptions.startAllOpen || !treeOptions.interactive;
  var node;
  if (startOpen) {
    for (node = 0; node < treeCount; node++) {
      treeOpen[node] = treeIsFolder(node) ? 1 : 0;
    }
  }
  var stored = (treeOptions.preserveState && treeOptions.interactive) ? treeReadState() : null;
  if (stored !== null && treeSplit !== null) {
    treeOpen.fill(0);
    treeSplit.remember(stored);
  } else if (stored !== null) {
    treeOpen.fill(0);
    // Numbers of a changed tree may now name documents or nothing at all.
    for (var i = 0; i < stored.length; i++) {
      node = stored[i];
      if (node < treeCount && treeIsFolder(node)) {
        treeOpen[node] = 1;
      }
    }
  }
  treeOpen[0] = 1;
  treeVisible = new Int32Array(Math.max(64, treeCount));
  treeVisible[0] = 0;
  treeVisibleCount = 1 + treeCollect(0, treeVisible.subarray(1));
  if (stored !== null) {
    // Both places hold the same again, whichever the state came from.
    treeSaveState();
  }
}

