// ---- The loader of a split page's files (PARTSFOLDER): the packs of the
// folders' parts and the search index's files, each by a script element,
// which works from file:// as from http. A file says that it ran by calling
// loadRan with its name; one that does not (missing, cut short, not the
// page's) failed, and is forgotten, so that the next call tries it again.
// A file that ran is remembered, so that it is not asked for again, until
// its owner lets go of what it handed over (loadForget) or LOAD_KEPT later
// files ran; what it handed over is kept by its owner within its own bound.
// A call that is no longer wanted is dropped: it is not called back, and a
// load that no call wants any more no longer counts as under way (a script
// element cannot be stopped: what it brings is kept for the next call).

var LOAD_KEPT = 4096;
// By file, in the order the loads began: {ran, loading, counted, calls}.
var loadFiles = new Map();
var loadUnderWay = 0;
var loadRanCount = 0;

// Loads file, then done(true) once its statements ran or done(false) if
// they did not; at once where it ran already. Returns the call, for loadDrop.
function loadFile(file, done) {
  var call = {file: file, done: done, dropped: false};
  var entry = loadFiles.get(file);
  if (entry && !entry.loading) {
    done(true);
    return call;
  }
  if (entry) {
    entry.calls.push(call);
    loadCount(entry, true);
    return call;
  }
  entry = {ran: false, loading: true, counted: false, calls: [call]};
  loadFiles.set(file, entry);
  loadCount(entry, true);
  var script = document.createElement('script');
  script.charset = 'big5';
  if (script.setAttribute) {
    script.setAttribute('charset', 'big5');
  }
  script.cvFile = file;
  script.onload = script.onerror = function () {
    loadEnded(file, entry, script);
  };
  script.src = String(window.PARTSFOLDER) + file;
  (document.head || document.documentElement).appendChild(script);
  return call;
}

function loadEnded(file, entry, script) {
  script.onload = script.onerror = null;
  if (script.parentNode) {
    script.parentNode.removeChild(script);
  }
  if (loadFiles.get(file) !== entry || !entry.loading) {
    return;
  }
  entry.loading = false;
  loadCount(entry, false);
  if (entry.ran) {
    loadRanCount++;
    loadKeepWithin(file);
  } else {
    loadFiles.delete(file);
  }
  var calls = entry.calls;
  entry.calls = [];
  for (var i = 0; i < calls.length; i++) {
    if (!calls[i].dropped) {
      calls[i].done(entry.ran);
    }
  }
}

// What a file's statements call: it ran. A file whose load was dropped may
// still run; what it handed over is there, so it counts as loaded.
function loadRan(file) {
  var entry = loadFiles.get(file);
  if (entry) {
    entry.ran = true;
  } else {
    loadFiles.set(file, {ran: true, loading: false, counted: false, calls: []});
    loadRanCount++;
    loadKeepWithin(file);
  }
}

// The file whose statements are running, where the browser says.
function loadCurrentFile() {
  var script = document.currentScript;
  return script && script.cvFile ? script.cvFile : '';
}

// Past LOAD_KEPT files that ran, the first of them are forgotten.
function loadKeepWithin(newest) {
  var iterator = loadFiles.keys();
  for (var next = iterator.next(); loadRanCount > LOAD_KEPT && !next.done; next = iterator.next()) {
    var entry = loadFiles.get(next.value);
    if (next.value !== newest && !entry.loading) {
      loadFiles.delete(next.value);
      loadRanCount--;
    }
  }
}

// The owner let go of what file handed over: the next call loads it again.
function loadForget(file) {
  var entry = loadFiles.get(file);
  if (entry && !entry.loading) {
    loadFiles.delete(file);
    loadRanCount--;
  }
}

// True while file is loading or remembered.
function loadKnown(file) {
  return loadFiles.has(file);
}

// Whether a load counts among those under way: while a call wants it.
function loadCount(entry, counts) {
  if (entry.counted !== counts) {
    entry.counted = counts;
    loadUnderWay += counts ? 1 : -1;
  }
}

// The caller no longer wants call: it is not called back, and a load that
// no call wants any more no longer counts as under way.
function loadDrop(call) {
  if (call.dropped) {
    return;
  }
  call.dropped = true;
  var entry = loadFiles.get(call.file);
  if (!entry || !entry.loading) {
    return;
  }
  entry.calls = entry.calls.filter(function (other) {
    return !other.dropped;
  });
  if (!entry.calls.length) {
    loadCount(entry, false);
  }
}

// What the tree and the search use; a page without the search uses less.
var pageFiles = {
  load: loadFile,
  ran: loadRan,
  current: loadCurrentFile,
  forget: loadForget,
  known: loadKnown,
  drop: loadDrop,
  underWay: function () {
    return loadUnderWay;
  }
};
