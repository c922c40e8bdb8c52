// ---- Lookup (USESEARCH on a split page): the search through the index of
// names beside the parts, which loads only the files that can hold a
// query's matches and finds what the search of the one page finds, in the
// same order.
//
// Each trigram of a caption, folded, hashes to a bucket, whose chunks list
// the nodes (numbered in tree order) with such a trigram, and so does each
// run of four characters to a bucket of its own; each character
// and each pair of characters has the exact list of the nodes that hold
// it. A query walks the chunks of its rarest list in order and keeps the
// nodes that the next rarest list too, loading only the chunks of theirs
// that cover those nodes; then checks each against its caption, which it
// reads from the index's files of captions, never from the folders' parts.
// It stops once it has found a screen of results, and goes on as the reader
// asks for more. A key that no caption holds ends it at once; a query of
// one character or one pair knows its count from its list. One without a
// character checks every node.

var LOOKUP_DIGITS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
// Files asked for at once while candidates are checked.
var LOOKUP_LOADS = 8;
// Candidates whose captions are asked for ahead of the one being checked:
// about twice the results still wanted, within these.
var LOOKUP_AHEAD = 256;
var LOOKUP_FIRST_AHEAD = 32;
// What the status adds to the count where a file the query needed could not
// be loaded; while it runs, that it is loading.
var LOOKUP_FAILED = '\u90e8\u5206\u8cc7\u6599\u7121\u6cd5\u8f09\u5165';

var lookupDigit = null;
var lookupInfo = null;
var lookupPairsInfo = null;
// A list of nodes in tree order: {file, count, firsts, nodes}. Its chunk C
// is the file FILE.C.js, firsts each chunk's first node; a key with few
// nodes has them in nodes instead, always here. The trigrams' buckets and
// the overflow's are lists from their descriptions; each key's (a
// character, or a pair) comes from its group's file, kept by group.
var lookupTrigramLists = [];
var lookupQuadLists = [];
var lookupOverflowLists = [];
var lookupGroups = {};
// The chunks' statements' arguments, by file, in the order they came: a
// chunk is decoded when a query needs it and kept decoded while few others
// are. Past LOOKUP_KEPT_TEXT characters in all, the texts that came first
// are let go (and loaded again where a query needs them), so that a long
// session of typing does not hold every chunk it ever loaded.
var lookupChunkTexts = new Map();
var lookupKeptText = 0;
var LOOKUP_KEPT_TEXT = 1 << 23;
var lookupDecoded = new Map();
var lookupDecodedNodes = 0;
var LOOKUP_DECODED = 1 << 21;
// The candidates come from the rarest of a query's lists, sifted by at most
// so many: a caption's check decides the rest.
var LOOKUP_LISTS = 6;
// A list that holds this share of the nodes or more sifts none.
var LOOKUP_DENSE = 0.5;
var LOOKUP_BATCH = 4096;
var lookupNodeParts = {};
var lookupFolderParts = {};
// The captions' files kept, by file, in the order they came.
var lookupCaptions = new Map();
var lookupKeptCaptions = 0;
var LOOKUP_KEPT_CAPTIONS = 200000;

function lookupDigits() {
  if (!lookupDigit) {
    lookupDigit = new Int8Array(128).fill(-1);
    for (var i = 0; i < LOOKUP_DIGITS.length; i++) {
      lookupDigit[LOOKUP_DIGITS.charCodeAt(i)] = i;
    }
  }
  return lookupDigit;
}

// Numbers in base 32, low digits first; the first half of the digits ends
// a number.
function lookupNumbers(text) {
  var digit = lookupDigits();
  var numbers = [];
  var value = 0;
  var scale = 1;
  for (var i = 0; i < text.length; i++) {
    var d = digit[text.charCodeAt(i)];
    if (d < 32) {
      numbers.push(value + d * scale);
      value = 0;
      scale = 1;
    } else {
      value += (d - 32) * scale;
      scale *= 32;
    }
  }
  return numbers;
}

var LOOKUP_LONG_QUOTIENT = 16;
// A chunk's nodes: its first, then Rice codes of the differences less one,
// six bits a character; a quotient of LOOKUP_LONG_QUOTIENT ones goes on in
// an Elias gamma code.
function lookupChunkNodes(first, riceBits, bits, count) {
  var digit = lookupDigits();
  var nodes = new Int32Array(count);
  var at = 0;
  var word = 0;
  var left = 0;
  var node = first;
  var scale = Math.pow(2, riceBits);
  var next = function () {
    if (!left) {
      word = digit[bits.charCodeAt(at++)];
      left = 6;
    }
    left--;
    return (word >> left) & 1;
  };
  if (count) {
    nodes[0] = first;
  }
  for (var i = 1; i < count; i++) {
    var high = 0;
    while (high < LOOKUP_LONG_QUOTIENT && next()) {
      high++;
    }
    if (high === LOOKUP_LONG_QUOTIENT) {
      // The rest of a long quotient, as an Elias gamma code.
      var zeros = 0;
      while (!next()) {
        zeros++;
      }
      var rest = 1;
      for (var z = 0; z < zeros; z++) {
        rest = rest * 2 + next();
      }
      high += rest - 1;
    }
    var low = 0;
    for (var b = 0; b < riceBits; b++) {
      low = low * 2 + next();
    }
    node += high * scale + low + 1;
    nodes[i] = node;
  }
  return nodes;
}

function lookupHash(a, b, c, d) {
  var h = 2166136261;
  h = Math.imul(h ^ a, 16777619);
  h = Math.imul(h ^ b, 16777619);
  h = Math.imul(h ^ c, 16777619);
  if (d !== undefined) {
    h = Math.imul(h ^ d, 16777619);
  }
  h = Math.imul(h ^ (h >>> 16), 0x85ebca6b);
  h = Math.imul(h ^ (h >>> 13), 0xc2b2ae35);
  return (h ^ (h >>> 16)) >>> 0;
}

// The query's pieces as characters' code points, folded by the one table
// the index folds its names by: the same characters on both sides.
function lookupQueryPieces(query) {
  return searchFold(query).split(/[*?]/).map(function (piece) {
    return Array.from(piece, function (character) { return character.codePointAt(0); });
  });
}

// The hashes of the query's trigrams, or of its runs of four characters,
// each with its place in the query (a piece's characters count from
// piece * 4096).
function lookupQueryGrams(query, four) {
  var grams = [];
  var pieces = lookupQueryPieces(query);
  for (var p = 0; p < pieces.length; p++) {
    var keys = pieces[p];
    for (var k = 0; k + (four ? 3 : 2) < keys.length; k++) {
      grams.push({hash: lookupHash(keys[k], keys[k + 1], keys[k + 2], four ? keys[k + 3] : undefined), at: p * 4096 + k});
    }
  }
  return grams;
}

// The query's characters and pairs whose lists it needs, each once, with
// its first place: a piece's pairs, or its character where it has one alone.
function lookupQueryKeys(query) {
  var keys = [];
  var seen = {};
  var add = function (a, b, at) {
    if (!seen[a + ',' + b]) {
      seen[a + ',' + b] = true;
      keys.push({key: [a, b], at: at});
    }
  };
  var pieces = lookupQueryPieces(query);
  for (var p = 0; p < pieces.length; p++) {
    var codes = pieces[p];
    if (codes.length === 1) {
      add(codes[0], 0, p * 4096);
    }
    for (var j = 0; j + 1 < codes.length; j++) {
      add(codes[j], codes[j + 1], p * 4096 + j);
    }
  }
  return keys;
}

// The lists of grams' buckets, each with the places it covers.
function lookupGramLists(grams, lists, width) {
  return grams.map(function (gram) {
    return {list: lists[gram.hash & (lists.length - 1)], from: gram.at, to: gram.at + width};
  });
}

// The files' statements call these.

// The lists of buckets from a description's table: per bucket, its chunk
// count, its node count and each chunk's first node (differences).
function lookupListsOf(prefix, count, table) {
  var numbers = lookupNumbers(table);
  var at = 0;
  var lists = [];
  for (var b = 0; b < count; b++) {
    lists.push(lookupReadList(prefix + b, numbers, at));
    at += 2 + lists[b].firsts.length;
  }
  return lists;
}

function lookupReadList(file, numbers, at) {
  var firsts = new Int32Array(numbers[at]);
  var first = 0;
  for (var c = 0; c < firsts.length; c++) {
    first += numbers[at + 2 + c];
    firsts[c] = first;
  }
  return {file: file, count: numbers[at + 1], firsts: firsts, nodes: null, exact: false};
}

function lookupSetInfo(info) {
  lookupInfo = info;
  lookupTrigramLists = lookupListsOf('s', info.buckets, info.chunks);
  lookupQuadLists = lookupListsOf('u', info.buckets, info.quadChunks);
  pageFiles.ran('index.js');
}

function lookupSetPairs(info) {
  lookupPairsInfo = info;
  lookupOverflowLists = lookupListsOf('x', info.overflow, info.chunks);
  pageFiles.ran('pairs.js');
}

// A group's keys: each its two characters, its count, then its nodes or
// its own list's number and table.
function lookupSetKeys(group, text) {
  var numbers = lookupNumbers(text);
  var keys = new Map();
  for (var at = 0; at < numbers.length;) {
    var key = numbers[at] + ',' + numbers[at + 1];
    var count = numbers[at + 2];
    at += 3;
    if (count > lookupPairsInfo.inline) {
      var list = lookupReadList('q' + numbers[at], numbers, at + 1);
      list.exact = true;
      at += 3 + list.firsts.length;
      keys.set(key, list);
      continue;
    }
    var nodes = new Int32Array(count);
    var node = 0;
    for (var i = 0; i < count; i++) {
      node += numbers[at++];
      nodes[i] = node;
    }
    keys.set(key, {file: null, count: count, firsts: nodes.subarray(0, 1), nodes: nodes, exact: true});
  }
  lookupGroups[group] = keys;
  pageFiles.ran('k' + group + '.js');
}

function lookupGroupOf(key) {
  return lookupHash(key[0], key[1], 0) & (lookupPairsInfo.groups - 1);
}

// The exact list of a key, its bucket of the overflow where the index did
// not tell it apart, or null where no caption holds it; its group is here.
function lookupKeyList(key) {
  var list = lookupGroups[lookupGroupOf(key)].get(key[0] + ',' + key[1]);
  if (list) {
    return list;
  }
  var overflow = lookupPairsInfo.overflow;
  return overflow ? lookupOverflowLists[lookupHash(key[0], key[1], 0) & (overflow - 1)] : null;
}

function lookupSetChunk(file, first, riceBits, bits, count) {
  var before = lookupChunkTexts.get(file);
  if (before) {
    lookupKeptText -= before[2].length;
    lookupChunkTexts.delete(file);
  }
  lookupChunkTexts.set(file, [first, riceBits, bits, count]);
  lookupKeptText += bits.length;
  for (var oldest of lookupChunkTexts.keys()) {
    if (lookupKeptText <= LOOKUP_KEPT_TEXT || oldest === file) {
      break;
    }
    lookupKeptText -= lookupChunkTexts.get(oldest)[2].length;
    lookupChunkTexts.delete(oldest);
    pageFiles.forget(oldest);
  }
  pageFiles.ran(file);
}

function lookupChunkFile(list, chunk) {
  return list.file + '.' + chunk + '.js';
}

function lookupChunkHere(list, chunk) {
  return list.nodes !== null || lookupChunkTexts.has(lookupChunkFile(list, chunk));
}

// The chunk of list that would hold value, or -1 if none would.
function lookupChunkOf(list, value) {
  var firsts = list.firsts;
  var low = 0;
  var high = firsts.length - 1;
  if (high < 0 || value < firsts[0]) {
    return -1;
  }
  while (low < high) {
    var middle = (low + high + 1) >> 1;
    if (firsts[middle] <= value) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

// A chunk's nodes, which are here; the decoded chunks used longest ago go
// first.
function lookupChunk(list, chunk) {
  if (list.nodes !== null) {
    return list.nodes;
  }
  var key = lookupChunkFile(list, chunk);
  var numbers = lookupDecoded.get(key);
  if (numbers) {
    lookupDecoded.delete(key);
  } else {
    var text = lookupChunkTexts.get(key);
    numbers = lookupChunkNodes(text[0], text[1], text[2], text[3]);
    lookupDecodedNodes += numbers.length;
    for (var oldest of lookupDecoded.keys()) {
      if (lookupDecodedNodes <= LOOKUP_DECODED) {
        break;
      }
      lookupDecodedNodes -= lookupDecoded.get(oldest).length;
      lookupDecoded.delete(oldest);
    }
  }
  lookupDecoded.set(key, numbers);
  return numbers;
}

// Whether list holds node; its chunk is here.
function lookupLists(list, chunk, node) {
  var nodes = lookupChunk(list, chunk);
  var low = 0;
  var high = nodes.length - 1;
  while (low <= high) {
    var middle = (low + high) >> 1;
    if (nodes[middle] < node) {
      low = middle + 1;
    } else if (nodes[middle] > node) {
      high = middle - 1;
    } else {
      return true;
    }
  }
  return false;
}

// A part of the nodes' runs: [start, folder, position] for each.
function lookupSetNodes(part, text) {
  var numbers = lookupNumbers(text);
  var starts = [];
  var folders = [];
  var positions = [];
  var node = Math.max(1, part * lookupInfo.nodesPerPart);
  var folder = 0;
  for (var i = 0; i + 2 < numbers.length; i += 3) {
    var step = numbers[i];
    folder += step % 2 ? -(step + 1) / 2 : step / 2;
    starts.push(node);
    folders.push(folder);
    positions.push(numbers[i + 1]);
    node += numbers[i + 2];
  }
  lookupNodeParts[part] = {starts: starts, folders: folders, positions: positions};
  pageFiles.ran('n' + part + '.js');
}

function lookupSetFolders(part, text, names) {
  var numbers = lookupNumbers(text);
  var first = Math.max(1, part * lookupInfo.foldersPerPart);
  var parents = [];
  var positions = [];
  for (var i = 0; i + 1 < numbers.length; i += 2) {
    parents.push(first + i / 2 - numbers[i]);
    positions.push(numbers[i + 1]);
  }
  lookupFolderParts[part] = {first: first, parents: parents, positions: positions, names: names.split('\n')};
  pageFiles.ran('f' + part + '.js');
}

// A file of captions: the text each node's caption shows, one a line; past
// LOOKUP_KEPT_CAPTIONS in all, the files that came first are let go (and
// loaded again where a query needs them).
function lookupSetCaptions(file, text) {
  var name = 'c' + file + '.js';
  var captions = text.split('\n');
  var before = lookupCaptions.get(name);
  if (before) {
    lookupKeptCaptions -= before.length;
    lookupCaptions.delete(name);
  }
  lookupCaptions.set(name, captions);
  lookupKeptCaptions += captions.length;
  for (var oldest of lookupCaptions.keys()) {
    if (lookupKeptCaptions <= LOOKUP_KEPT_CAPTIONS || oldest === name) {
      break;
    }
    lookupKeptCaptions -= lookupCaptions.get(oldest).length;
    lookupCaptions.delete(oldest);
    pageFiles.forget(oldest);
  }
  pageFiles.ran(name);
}

// Loads one file of the parts' folder as the tree loads its packs; done(true)
// once its statements ran, done(false) if it could not be loaded (the next
// call tries again). A query's loads are dropped once a newer query runs.
function lookupLoad(file, done, run) {
  if (!run) {
    return pageFiles.load(file, done);
  }
  var call = null;
  var finished = false;
  call = pageFiles.load(file, function (loaded) {
    finished = true;
    if (call !== null) {
      run.loads.delete(call);
    }
    done(loaded);
  });
  if (!finished) {
    run.loads.add(call);
  }
  return call;
}

// A newer query runs: what the older one still waits for is let go.
function lookupDropLoads(run) {
  run.loads.forEach(pageFiles.drop);
  run.loads.clear();
}

function lookupCaptionFile(node) {
  return 'c' + Math.floor(node / lookupInfo.captionNodes) + '.js';
}

// The text node's caption shows, or undefined while its file is not here.
function lookupCaption(node) {
  var captions = lookupCaptions.get(lookupCaptionFile(node));
  if (!captions) {
    return undefined;
  }
  var first = Math.max(1, Math.floor(node / lookupInfo.captionNodes) * lookupInfo.captionNodes);
  return captions[node - first];
}

function lookupNodesFile(node) {
  return 'n' + Math.floor(node / lookupInfo.nodesPerPart) + '.js';
}

// Where node stands, {folder, position}, once its part of the runs is here.
function lookupLocation(node) {
  var runs = lookupNodeParts[Math.floor(node / lookupInfo.nodesPerPart)];
  if (!runs) {
    return null;
  }
  var low = 0;
  var high = runs.starts.length - 1;
  while (low < high) {
    var middle = (low + high + 1) >> 1;
    if (runs.starts[middle] <= node) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return {folder: runs.folders[low], position: runs.positions[low] + node - runs.starts[low]};
}

// The folder above folder, its position there and folder's name,
// {folder, position, name}, or null while its part of the folders is not
// here.
function lookupFolderLocation(folder) {
  var part = lookupFolderParts[Math.floor(folder / lookupInfo.foldersPerPart)];
  if (!part) {
    return null;
  }
  var i = folder - part.first;
  return {folder: part.parents[i], position: part.positions[i], name: part.names[i]};
}

// ---- One query: its candidates checked in tree order, each match handed
// to found(node, caption) as soon as its caption is here, then
// finished(complete): true once every candidate is checked, false where a
// file could not be loaded, null where it has found as many as want and
// waits for lookupMore. A newer query ends the older one. Its total is the
// count of its results where its list tells it, else -1.
var lookupQueries = 0;
var lookupLatest = null;

function lookupQuery(query, pieces, found, finished, want) {
  var run = {
    id: ++lookupQueries, pieces: pieces, found: found, finished: finished, want: want || Infinity,
    lists: null, candidates: null, base: 0, chunk: 0, taken: 0, batch: null, taking: false, all: false,
    next: 0, matched: 0, asked: {}, failed: false, pumping: false, paused: false, done: false, total: -1, loads: new Set()
  };
  if (lookupLatest !== null) {
    lookupDropLoads(lookupLatest);
  }
  lookupLatest = run;
  lookupLoad('index.js', lookupGoOn(run, function () {
    var keys = lookupQueryKeys(query);
    if (!keys.length) {
      // No character: every node is a candidate.
      run.all = true;
      lookupPump(run);
      return;
    }
    lookupLoad('pairs.js', lookupGoOn(run, function () {
      var groups = keys.map(function (key) { return 'k' + lookupGroupOf(key.key) + '.js'; });
      lookupLoadAll(groups, run, lookupGoOn(run, function () {
        lookupStart(run, keys, lookupGramLists(lookupQueryGrams(query, false), lookupTrigramLists, 3)
          .concat(lookupGramLists(lookupQueryGrams(query, true), lookupQuadLists, 4)));
      }));
    }), run);
  }), run);
  return run;
}

// A load's callback that goes on with next while the query is the current
// one and the file was loaded, and ends the query where it was not.
function lookupGoOn(run, next) {
  return function (loaded) {
    if (!lookupCurrent(run)) {
      return;
    }
    if (!loaded) {
      lookupFail(run);
      return;
    }
    next();
  };
}

// The rarest list gives the candidates; the next rarest that cover places
// of the query no list chosen covers yet sift them, then the next rarest,
// so that the lists check the whole query, not one part of it many times;
// but not those that hold half the nodes or more, which would load much to
// drop few: the captions' check drops those. A key that no caption holds,
// or an empty bucket, leaves none. A query of one piece that is one
// character or one pair has its results in its list, and their count.
function lookupStart(run, keys, grams) {
  var entries = keys.map(function (key) {
    return {list: lookupKeyList(key.key), from: key.at, to: key.at + (key.key[1] ? 2 : 1)};
  }).concat(grams);
  run.candidates = [];
  if (entries.some(function (entry) { return !entry.list || !entry.list.count; })) {
    run.all = true;
    run.total = 0;
    lookupPump(run);
    return;
  }
  entries.sort(function (a, c) { return a.list.count - c.list.count; });
  run.lists = lookupChooseLists(entries);
  var piece = run.pieces.length === 1 && typeof run.pieces[0] === 'string' ? Array.from(run.pieces[0]).length : 0;
  if (piece > 0 && piece <= 2 && entries[0].list.exact) {
    run.total = entries[0].list.count;
  }
  lookupPump(run);
}

function lookupChooseLists(entries) {
  var chosen = [entries[0].list];
  var covered = {};
  var cover = function (entry) {
    var added = false;
    for (var at = entry.from; at < entry.to; at++) {
      added = added || !covered[at];
      covered[at] = true;
    }
    return added;
  };
  cover(entries[0]);
  for (var pass = 0; pass < 2; pass++) {
    for (var i = 1; i < entries.length && chosen.length < LOOKUP_LISTS; i++) {
      var list = entries[i].list;
      if (list.count < LOOKUP_DENSE * lookupInfo.nodes && chosen.indexOf(list) < 0 && (pass === 1 || cover(entries[i]))) {
        chosen.push(list);
      }
    }
  }
  return chosen;
}

function lookupCurrent(run) {
  return run.id === lookupQueries;
}

function lookupFail(run) {
  if (!run.failed && lookupCurrent(run)) {
    run.failed = true;
    run.finished(false);
  }
}

// How many candidates are known so far, and the one at index; those
// checked are let go now and then.
function lookupKnown(run) {
  return run.candidates ? run.base + run.candidates.length : lookupInfo.nodes;
}

function lookupCandidate(run, index) {
  return run.candidates ? run.candidates[index - run.base] : index + 1;
}

function lookupForgetChecked(run) {
  if (run.next - run.base > 65536) {
    run.candidates = run.candidates.slice(run.next - run.base);
    run.base = run.next;
  }
}

function lookupLoadAll(files, run, done) {
  var left = files.length;
  var all = true;
  for (var i = 0; i < files.length; i++) {
    lookupLoad(files[i], function (loaded) {
      all = all && loaded;
      if (--left === 0) {
        done(all);
      }
    }, run);
  }
}

// The next candidates: a batch of the rarest list's nodes, sifted by each
// other list in turn, rarest first, so that the chunks of a common one are
// loaded only for the few nodes the rarer ones kept. A call that has to
// wait for files goes on once they are here, and returns false until then.
function lookupTake(run) {
  if (run.taking || run.all) {
    return !run.taking;
  }
  lookupForgetChecked(run);
  if (!run.batch && !lookupNextBatch(run)) {
    return run.all || lookupWaitFor(run, [lookupChunkFile(run.lists[0], run.chunk)]);
  }
  var batch = run.batch;
  for (; batch.stage < run.lists.length && batch.values.length; batch.stage++) {
    var missing = lookupMissingChunks(run.lists[batch.stage], batch.values);
    if (missing.length) {
      return lookupWaitFor(run, missing);
    }
    batch.values = lookupSift(run.lists[batch.stage], batch.values);
  }
  run.batch = null;
  for (var i = 0; i < batch.values.length; i++) {
    run.candidates.push(batch.values[i]);
  }
  return true;
}

// Takes the next batch of the rarest list's nodes, so many that the next
// list needs at most LOOKUP_LOADS chunks it does not have for them; false
// where the rarest list's chunk is not here, or it has no more.
function lookupNextBatch(run) {
  var rarest = run.lists[0];
  if (run.chunk >= rarest.firsts.length) {
    run.all = true;
    return false;
  }
  if (!lookupChunkHere(rarest, run.chunk)) {
    return false;
  }
  var values = lookupChunk(rarest, run.chunk);
  var stop = Math.min(values.length, run.taken + LOOKUP_BATCH);
  var end = run.taken;
  if (run.lists.length > 1) {
    var next = run.lists[1];
    var needed = 0;
    var lastChunk = -1;
    for (; end < stop; end++) {
      var chunk = lookupChunkOf(next, values[end]);
      if (chunk >= 0 && chunk !== lastChunk && !lookupChunkHere(next, chunk)) {
        if (++needed > LOOKUP_LOADS && end > run.taken) {
          break;
        }
        lastChunk = chunk;
      }
    }
  } else {
    end = stop;
  }
  run.batch = {values: Array.prototype.slice.call(values, run.taken, end), stage: 1};
  run.taken = end;
  if (end === values.length) {
    run.chunk++;
    run.taken = 0;
  }
  return true;
}

// Loads files; the query goes on once they are here.
function lookupWaitFor(run, files) {
  run.taking = true;
  var goOn = lookupGoOn(run, function () {
    lookupPump(run);
  });
  lookupLoadAll(files, run, function (loaded) {
    run.taking = false;
    goOn(loaded);
  });
  return false;
}

// The chunks of list that would hold values (in order) and are not here.
function lookupMissingChunks(list, values) {
  var missing = [];
  var lastChunk = -1;
  for (var i = 0; i < values.length; i++) {
    var chunk = lookupChunkOf(list, values[i]);
    if (chunk >= 0 && chunk !== lastChunk && !lookupChunkHere(list, chunk)) {
      missing.push(lookupChunkFile(list, chunk));
    }
    lastChunk = chunk;
  }
  return missing;
}

// The values that list holds too; its chunks for them are here.
function lookupSift(list, values) {
  var kept = [];
  for (var i = 0; i < values.length; i++) {
    var chunk = lookupChunkOf(list, values[i]);
    if (chunk >= 0 && lookupLists(list, chunk, values[i])) {
      kept.push(values[i]);
    }
  }
  return kept;
}

// Checks the candidates whose captions are here, in order, for a few
// milliseconds at a time; asks for the captions of those ahead. Stops once
// it has found as many as wanted: lookupMore goes on.
function lookupPump(run) {
  if (!lookupCurrent(run) || run.pumping || run.failed || run.paused) {
    return;
  }
  var until = Date.now() + 12;
  for (;;) {
    if (run.next >= lookupKnown(run)) {
      if (run.all) {
        break;
      }
      if (!lookupTake(run)) {
        return;
      }
      continue;
    }
    if (run.matched >= run.want) {
      run.paused = true;
      run.finished(null);
      return;
    }
    var node = lookupCandidate(run, run.next);
    var caption = lookupCaption(node);
    if (caption === undefined) {
      lookupAskAhead(run);
      return;
    }
    run.next++;
    if (searchSpan(caption, run.pieces)) {
      run.matched++;
      run.found(node, caption);
    }
    if (Date.now() > until) {
      run.pumping = true;
      window.setTimeout(function () {
        run.pumping = false;
        lookupPump(run);
      }, 0);
      return;
    }
  }
  run.done = true;
  run.finished(true);
}

// More of the query's results, up to want in all.
function lookupMore(run, want) {
  if (want > run.want) {
    run.want = want;
  }
  if (run.paused && run.matched < run.want) {
    run.paused = false;
    lookupPump(run);
  }
}

// Asks for the captions the next candidates need, a few files at a time;
// the next candidate's always, so that the query goes on whatever else is
// loading. Looks ahead about twice as far as the results still wanted.
// Takes more candidates where too few are known to look ahead.
function lookupAskAhead(run) {
  var ahead = Math.max(LOOKUP_FIRST_AHEAD, Math.min(LOOKUP_AHEAD, 2 * (run.want - run.matched)));
  if (lookupKnown(run) < run.next + ahead && !run.all) {
    lookupTake(run);
  }
  var end = Math.min(lookupKnown(run), run.next + ahead);
  var onLoaded = function (loaded) {
    if (!loaded) {
      lookupFail(run);
    }
    lookupPump(run);
  };
  for (var i = run.next; i < end && (i === run.next || pageFiles.underWay() < LOOKUP_LOADS); i++) {
    var file = lookupCaptionFile(lookupCandidate(run, i));
    // A file let go since it was asked for is asked for again.
    if ((run.asked[file] && pageFiles.known(file)) || lookupCaptions.has(file)) {
      continue;
    }
    run.asked[file] = true;
    lookupLoad(file, onLoaded, run);
  }
}

// Where node stands, {folder, position}, to done once its part of the runs
// is here; done(null) if it could not be loaded.
function lookupLocate(node, done) {
  var where = lookupLocation(node);
  if (where) {
    done(where);
    return;
  }
  lookupLoad(lookupNodesFile(node), function (loaded) {
    done(loaded ? lookupLocation(node) : null);
  });
}

// Where folder and each folder above it stand, outermost first: a list of
// {folder, position, name}, the first in the root (folder 0), the last
// folder's own; done(null) if a file could not be loaded, done(undefined)
// where wanted() says, before a load, that the chain is no longer wanted.
function lookupChain(folder, done, wanted) {
  var chain = [];
  var climb = function (loaded) {
    if (!loaded) {
      done(null);
      return;
    }
    for (; folder > 0;) {
      var up = lookupFolderLocation(folder);
      if (!up && wanted && !wanted()) {
        done(undefined);
        return;
      }
      if (!up) {
        lookupLoad('f' + Math.floor(folder / lookupInfo.foldersPerPart) + '.js', climb);
        return;
      }
      chain.unshift(up);
      folder = up.folder;
    }
    done(chain);
  };
  climb(true);
}

// The folders down to folder, outermost first, by their names as the
// search shows them; done(null) if a file could not be loaded, and
// done(undefined), loading nothing more, once wanted() says it is not wanted.
function lookupPath(folder, done, wanted) {
  lookupChain(folder, function (chain) {
    done(chain ? chain.map(function (place) { return place.name; }).join('/') : chain);
  }, wanted);
}

// The folders above node, as lookupPath gives them.
function lookupWhere(node, done, wanted) {
  lookupLocate(node, function (where) {
    if (!where) {
      done(null);
    } else if (wanted && !wanted()) {
      done(undefined);
    } else {
      lookupPath(where.folder, done, wanted);
    }
  });
}

// ---- The search's results from the index (searchSource): the first
// screen of results, and more as the reader scrolls the list or moves past
// the last with the keys.
var LOOKUP_SCREEN = 20;
var lookupFound = null;
var lookupRun = null;
// The folders above each result node drawn, as text; a query typed past
// leaves those it was still climbing to the next that draws them.
var lookupPaths = new Map();
var lookupPathDrawnBy = new Map();
var LOOKUP_KEPT_PATHS = 4096;
// Results of this query drawn without their folders yet: the status still
// says loading.
var lookupPathsLoading = 0;
var lookupState = '';
var lookupShowing = false;
// Where the keys go once the results past the last have come, or -1.
var lookupMoveTo = -1;

function lookupRunSearch(query, pieces) {
  var found = lookupFound = new Map();
  lookupState = SEARCH_LOADING;
  lookupPathsLoading = 0;
  lookupMoveTo = -1;
  lookupRun = lookupQuery(query, pieces, function (node, caption) {
    found.set(node, caption);
    searchKeep(node);
    lookupShowSoon();
  }, function (complete) {
    lookupState = complete === false ? LOOKUP_FAILED : '';
    lookupShowSoon();
  }, LOOKUP_SCREEN);
}

// The count the status shows: the list's where the query of one character
// or pair has one, else those found, at least so many while more may come.
function lookupCount() {
  var run = lookupRun;
  if (!run || run.total >= 0) {
    return {total: run ? run.total : 0, atLeast: false};
  }
  return {total: searchTotal, atLeast: !run.done};
}

// More results, so that there are at least upTo and a screen beyond.
function lookupWantMore(upTo) {
  var run = lookupRun;
  if (run && lookupCurrent(run) && !run.done && !run.failed && searchKept < SEARCH_LIMIT && run.matched < upTo + LOOKUP_SCREEN) {
    lookupState = SEARCH_LOADING;
    lookupMore(run, upTo + LOOKUP_SCREEN);
    searchSetStatus(searchStatusText());
  }
}

// More of the query's results, or more known of them: the list shows them
// where it is open or the field has the focus, then the status (drawing a
// result may start loading its folders). A key that went past the last
// result goes on to where it was going.
function lookupShowFound() {
  searchRows.style.height = searchKept * SEARCH_OPTION + 'px';
  if (lookupMoveTo >= 0 && (lookupMoveTo < searchKept || lookupRun.done || lookupRun.failed)) {
    var to = Math.min(lookupMoveTo, searchKept - 1);
    lookupMoveTo = -1;
    if (!searchList.hidden && to >= 0) {
      searchSetActive(to);
    }
  }
  if (!searchList.hidden) {
    searchDrawnFrom = -1;
    searchDrawList();
  } else if (searchKept > 0 && document.activeElement === searchField) {
    searchShowList(true);
  }
  searchSetStatus(searchStatusText());
}

// Results come in bursts; the list is drawn once a burst.
function lookupShowSoon() {
  if (!lookupShowing) {
    lookupShowing = true;
    window.setTimeout(function () {
      lookupShowing = false;
      lookupShowFound();
    }, 0);
  }
}

function lookupResultText(node) {
  return lookupFound.get(node);
}

// The folders above a result; drawn again once they are known. A climb
// goes on only while the query that last drew that result is the current
// one.
function lookupResultWhere(node) {
  var known = lookupPaths.get(node);
  if (typeof known === 'string') {
    return known;
  }
  if (lookupPathDrawnBy.get(node) !== lookupFound) {
    lookupPathDrawnBy.set(node, lookupFound);
    lookupPathsLoading++;
  }
  if (known === undefined) {
    lookupPaths.set(node, null);
    lookupWhere(node, function (path) {
      var drawnBy = lookupPathDrawnBy.get(node);
      lookupPathDrawnBy.delete(node);
      if (path === undefined) {
        lookupPaths.delete(node);
        return;
      }
      lookupPaths.set(node, path === null ? '' : path);
      if (drawnBy === lookupFound) {
        lookupPathsLoading--;
        lookupShowSoon();
      }
    }, function () { return lookupPathDrawnBy.get(node) === lookupFound; });
  }
  for (var oldest of lookupPaths.keys()) {
    if (lookupPaths.size <= LOOKUP_KEPT_PATHS || typeof lookupPaths.get(oldest) !== 'string') {
      break;
    }
    lookupPaths.delete(oldest);
  }
  // Known at once where its files were here.
  known = lookupPaths.get(node);
  return typeof known === 'string' ? known : '';
}

// The list scrolled near its end asks for more.
function lookupOnScroll() {
  var view = searchList.clientHeight || SEARCH_LIST;
  if (searchList.scrollTop + 2 * view >= searchKept * SEARCH_OPTION) {
    lookupWantMore(searchKept);
  }
}

// Keys that go past the last result loaded (ArrowDown on it, PageDown past
// it, End) ask for more and go on once they are here; this listener runs
// before the field's own, which stops at the last.
function lookupOnKey(event) {
  if (searchList.hidden || !searchKept || event.altKey || event.ctrlKey || event.metaKey || event.isComposing) {
    return;
  }
  var page = Math.max(1, Math.floor((searchList.clientHeight || SEARCH_LIST) / SEARCH_OPTION) - 1);
  var to = -1;
  if (event.key === 'ArrowDown' && searchActive === searchKept - 1) {
    to = searchKept;
  } else if (event.key === 'PageDown' && searchActive + page >= searchKept) {
    to = searchActive + page;
  } else if (event.key === 'End' && searchActive >= 0) {
    event.preventDefault();
    searchSetActive(searchKept - 1);
    to = searchKept - 1;
  }
  if (to >= 0 && lookupRun && !lookupRun.done) {
    lookupMoveTo = to > searchKept - 1 ? to : -1;
    lookupWantMore(to + 1);
  }
}

// ---- Enter on a result: the folders on its path open, each loading the
// parts that hold the next one, and the row shows as any result's does.
var lookupRevealing = null;

function lookupReveal(node) {
  var reveal = lookupRevealing = {steps: null, at: 0, slot: treeSlot[0], tried: -1};
  lookupLocate(node, function (result) {
    if (reveal !== lookupRevealing || !result) {
      return;
    }
    lookupChain(result.folder, function (chain) {
      if (reveal === lookupRevealing && chain) {
        reveal.steps = chain.concat([{folder: result.folder, position: result.position}]);
        lookupRevealNext(reveal);
      }
    });
  });
}

// The next folder of the path, once the part that holds it is in the tree;
// a part that fails again ends it, with the folder's row saying so.
function lookupRevealNext(reveal) {
  if (reveal !== lookupRevealing || !reveal.steps) {
    return;
  }
  var node = partNodeOfSlot(reveal.slot);
  while (node >= 0 && reveal.at < reveal.steps.length) {
    var step = reveal.steps[reveal.at];
    var part = partOfNode(node);
    if (part && part.parts > 0 && part.loaded <= Math.floor(step.position / lookupInfo.entriesPerPart)) {
      if (part.failed && reveal.tried === reveal.at) {
        break;
      }
      reveal.tried = reveal.at;
      reveal.slot = treeSlot[node];
      partLoad(part, false);
      return;
    }
    node = lookupEntryNode(node, step.position);
    reveal.at++;
  }
  lookupRevealing = null;
  if (node >= 0 && reveal.at === reveal.steps.length) {
    treeReveal(node);
  }
}

// The node of folder's entry at position (from 0), or -1.
function lookupEntryNode(folder, position) {
  for (var node = folder + 1; node < treeEnd[folder]; node = treeEnd[node]) {
    if (treePosition[node] === position + 1) {
      return node;
    }
  }
  return -1;
}

treeAddOns.push({
  options: function (options) {
    if (options.search && options.split) {
      searchSource = {
        run: lookupRunSearch,
        text: lookupResultText,
        where: lookupResultWhere,
        reveal: lookupReveal,
        count: lookupCount,
        note: function () { return lookupState || (lookupPathsLoading ? SEARCH_LOADING : ''); }
      };
    }
  },
  placed: function () {
    if (searchSource !== null && searchSource.reveal === lookupReveal) {
      searchList.addEventListener('scroll', lookupOnScroll, {passive: true});
      searchBar.addEventListener('keydown', lookupOnKey, true);
    }
  },
  partDone: function () {
    if (lookupRevealing) {
      lookupRevealNext(lookupRevealing);
    }
  }
});

window.searchIndex = lookupSetInfo;
window.searchPairs = lookupSetPairs;
window.searchKeys = lookupSetKeys;
window.searchBucket = function (bucket, chunk, first, riceBits, bits, count) {
  lookupSetChunk('s' + bucket + '.' + chunk + '.js', first, riceBits, bits, count);
};
window.searchQuad = function (bucket, chunk, first, riceBits, bits, count) {
  lookupSetChunk('u' + bucket + '.' + chunk + '.js', first, riceBits, bits, count);
};
window.searchList = function (list, chunk, first, riceBits, bits, count) {
  lookupSetChunk('q' + list + '.' + chunk + '.js', first, riceBits, bits, count);
};
window.searchOverflow = function (bucket, chunk, first, riceBits, bits, count) {
  lookupSetChunk('x' + bucket + '.' + chunk + '.js', first, riceBits, bits, count);
};
window.searchNodes = lookupSetNodes;
window.searchFolders = lookupSetFolders;
window.searchCaptions = lookupSetCaptions;
