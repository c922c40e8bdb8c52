// ---- The details column (USEDETAILS): sizes and dates at the right of
// each row, from figures that the statements carry after their usual
// arguments.

// The figures by slot, made when the first figures arrive, so that a page
// without them keeps none: the files below a folder, the bytes (of a file,
// or of the files below a folder), the size as the page writes it and a
// document's modification time; -1 or '' where a node has none.
var slotFiles = null;
var slotBytes = null;
var slotSize = null;
var slotTime = null;

// A count as the page writes it: a number, or a text of digits.
function detailsCountOf(value) {
  var count = typeof value === 'number' ? value : (typeof value === 'string' && /^\d+$/.test(value) ? Number(value) : NaN);
  return isFinite(count) && count >= 0 ? Math.floor(count) : -1;
}

function detailsTextOf(value) {
  return typeof value === 'string' || typeof value === 'number' ? String(value) : '';
}

function detailsKeep(slot, files, bytes, size, time) {
  if (!slotBytes) {
    slotFiles = [];
    slotBytes = [];
    slotSize = [];
    slotTime = [];
  }
  while (slotBytes.length < slot) {
    slotFiles.push(-1);
    slotBytes.push(-1);
    slotSize.push('');
    slotTime.push('');
  }
  if (slotBytes.length === slot) {
    slotFiles.push(detailsCountOf(files));
    slotBytes.push(detailsCountOf(bytes));
    slotSize.push(detailsTextOf(size));
    slotTime.push(detailsTextOf(time));
  }
}

// What the details column shows for a node and what its tooltip says
// exactly, or null when the page gives no figures for it. A folder shows
// the size of the files below it and their number; a document its size and
// the minute of its modification time, whose whole text is in the tooltip.
function detailsFigures(node) {
  var slot = treeSlot[node];
  if (!slotBytes || slot >= slotBytes.length || node === 0) {
    return null;
  }
  var files = slotFiles[slot];
  var bytes = slotBytes[slot];
  var size = slotSize[slot] || (bytes >= 0 ? String(bytes) : '');
  var time = slotTime[slot];
  var title = [];
  var when = '';
  if (treeIsFolder(node)) {
    if (files >= 0) {
      when = treeGrouped(files) + ' \u500b\u6a94\u6848';
      title.push(when);
    }
    if (bytes >= 0) {
      title.push((files >= 0 ? '\u5171 ' : '') + treeGrouped(bytes) + ' \u4f4d\u5143\u7d44');
    }
  } else {
    if (bytes >= 0) {
      title.push(treeGrouped(bytes) + ' \u4f4d\u5143\u7d44');
    }
    if (time) {
      var minute = /^(\d{4}-\d\d-\d\d)T(\d\d:\d\d)/.exec(time);
      when = minute ? minute[1] + ' ' + minute[2] : time;
      title.push('\u4fee\u6539\u6642\u9593 ' + time);
    }
  }
  if (!title.length && !size) {
    return null;
  }
  return {size: size, when: when, title: title.join('\uff0c')};
}

// The column's room at the right of each row, in em.
var DETAILS_WIDTH = 15;

function detailsStyleRules() {
  return [
    // The column stands at the row's right end, out of the flow, so the
    // captions stay where they are; they wrap before it.
    '.cvTree.cvDetailed .cvRow { padding-right: ' + DETAILS_WIDTH + 'em; min-width: calc(var(--d) * 16px + ' + (DETAILS_WIDTH + 8) + 'em); }',
    '.cvTree .cvDetails { position: absolute; top: 3px; right: 0; width: ' + (DETAILS_WIDTH - 1) + 'em; white-space: nowrap;' +
      ' color: #505050; background-color: white; font-variant-numeric: tabular-nums; }',
    '.cvTree .cvSize { display: inline-block; width: 4.5em; text-align: right; }',
    '.cvTree .cvWhen { display: inline-block; margin-left: 0.8em; }',
    // A narrow window gives the whole width to the names: the figures go on
    // a line of their own below the caption.
    '@media (max-width: 30em) {' +
      ' .cvTree.cvDetailed .cvRow { padding-right: 0; min-width: calc(var(--d) * 16px + 8em); }' +
      ' .cvTree.cvDetailed .cvRow[title] { padding-bottom: 19px; }' +
      ' .cvTree .cvDetails { top: auto; bottom: 3px; right: auto; left: calc(var(--d) * 16px + 3px); width: auto; font-size: 8pt; line-height: 16px; }' +
      ' .cvTree .cvSize { width: auto; } }',
    '@media (pointer: coarse) { .cvTree .cvDetails { top: 0; } }',
    '@media (pointer: coarse) and (max-width: 30em) { .cvTree .cvDetails { top: auto; bottom: 0; line-height: 16px; } .cvTree.cvDetailed .cvRow[title] { padding-bottom: 16px; } }'
  ];
}

// A row's tooltip with the exact figures, and the column's markup.
function detailsRow(node) {
  var figures = detailsFigures(node);
  if (!figures) {
    return null;
  }
  return [' title="' + treeEscape(figures.title) + '"',
    '<div class="cvDetails" aria-hidden="true"><div class="cvSize">' + treeEscape(figures.size) +
    '</div><div class="cvWhen">' + treeEscape(figures.when) + '</div></div>'];
}

treeAddOns.push({
  options: function (options) {
    options.details = treeSetting(window.USEDETAILS);
  },
  keep: detailsKeep,
  styleRules: function () {
    return treeOptions.details ? detailsStyleRules() : [];
  },
  treeClass: function () {
    return treeOptions.details ? ' cvDetailed' : '';
  },
  row: function (node) {
    return treeOptions.details ? detailsRow(node) : null;
  }
});
