// ---- Drawing. The rows are one flat list whatever the depth: each row is
// one element holding its caption, with aria-level, aria-setsize and
// aria-posinset telling where it stands, its connector (an element whose
// glyph comes from the style sheet, as does the vertical line behind it)
// and one element per run of ancestor columns with lines.

// Row height without wrapping, and the width of one column of glyphs.
var ROW = 22;
var COLUMN = 16;

function treeCssUrl(name) {
  return 'url("' + String(treeOptions.iconPath + name).replace(/["\\]/g, '\\$&').replace(/[\r\n]/g, '') + '")';
}

function treeStyleText() {
  var url = treeCssUrl;
  var blank = url('ftv2blank.bmp');
  var line = url('ftv2vertline.bmp');
  // --d is the row's depth: the root 0, its entries 1. The connector takes
  // the column at 16 * (d - 1), the spacer or icon follows at 16 * d.
  var own = 'calc(var(--d) * 16px - 16px)';
  var after = 'calc(var(--d) * 16px)';
  var rules = [
    // Taps on glyphs in quick succession open folders rather than zoom.
    '.cvTree { font-size: 10pt; font-family: verdana, helvetica; text-align: left; touch-action: manipulation; }',
    // 22 pixels for one line of text; a wrapped caption makes the row higher.
    // A deep row keeps some width for its caption and reaches out to the right.
    '.cvTree .cvRow { position: relative; box-sizing: border-box; min-height: 22px; margin: 0; padding: 3px 0 3px calc(var(--d) * 16px + 2px);' +
      ' min-width: calc(var(--d) * 16px + 8em); line-height: 16px;' +
      ' background-image: ' + blank + '; background-repeat: no-repeat; background-position: ' + after + ' 10px; background-size: 2px 2px; }',
    '.cvTree .cvDoc { padding-left: calc(var(--d) * 16px + 3px); background-size: 3px 2px; }',
    '.cvTree.cvIcons .cvRow { padding-left: ' + after + '; background-image: none; }',
    '.cvTree .cvIcon { vertical-align: top; margin: -3px 0; border: 0; }',
    '.cvTree .cvGnode, .cvTree .cvGpnode, .cvTree .cvGmnode { background-image: ' + blank + ', ' + line + ';' +
      ' background-repeat: no-repeat, repeat-y; background-position: ' + after + ' 10px, ' + own + ' 0; background-size: 2px 2px, 16px 22px; }',
    '.cvTree .cvDoc.cvGnode { background-size: 3px 2px, 16px 22px; }',
    '.cvTree.cvIcons .cvGnode, .cvTree.cvIcons .cvGpnode, .cvTree.cvIcons .cvGmnode { background-image: none, ' + line + '; }',
    '.cvTree .cvKnot { position: absolute; left: ' + own + '; top: 0; width: 16px; height: 22px; background-repeat: no-repeat; }',
    '.cvTree .cvGnode > .cvKnot { background-image: ' + url('ftv2node.bmp') + '; }',
    '.cvTree .cvGlastnode > .cvKnot { background-image: ' + url('ftv2lastnode.bmp') + '; }',
    '.cvTree .cvGpnode > .cvKnot { background-image: ' + url('ftv2pnode.bmp') + '; }',
    '.cvTree .cvGplastnode > .cvKnot { background-image: ' + url('ftv2plastnode.bmp') + '; }',
    '.cvTree .cvGmnode > .cvKnot { background-image: ' + url('ftv2mnode.bmp') + '; }',
    '.cvTree .cvGmlastnode > .cvKnot { background-image: ' + url('ftv2mlastnode.bmp') + '; }',
    '.cvTree .cvToggle > .cvKnot { cursor: pointer; }',
    '.cvTree a:not([href]) { cursor: pointer; }',
    // Ancestor columns with a line, over the row's whole height; the others are blank.
    '.cvTree .cvLines { position: absolute; top: 0; bottom: 0; background-image: ' + line + '; background-size: 16px 22px; }',
    '.cvTree .cvGap { margin: 0; padding: 0; }',
    // A name without a place to break wraps anywhere rather than run on
    // under what stands at the right or out of the window.
    '.cvTree .cvRow { word-wrap: break-word; overflow-wrap: anywhere; }',
    '.cvNoWrap .cvRow { white-space: nowrap; }',
    // Unwrapped, a long caption is cut at the window's edge: its tooltip
    // shows it whole, and so does the focused row.
    '.cvNoWrap .cvRow > :last-child { display: inline-block; max-width: 100%; vertical-align: top; overflow: hidden; text-overflow: ellipsis; }',
    '.cvNoWrap .cvRow:focus > :last-child { overflow: visible; }',
    treeFingerRules(),
    '.cvHidden { position: absolute; width: 1px; height: 1px; margin: -1px; padding: 0; border: 0; overflow: hidden;' +
      ' clip: rect(0 0 0 0); white-space: nowrap; }',
    '.cvTree [role=treeitem]:focus { outline: none; }',
    '.cvTree [role=treeitem]:focus-visible > :last-child, .cvTree.cvKeys [role=treeitem]:focus > :last-child { outline: 1px dotted #000000; }',
    '.cvTree .cvHighlight { background-color: #c0d2ec; }'
  ];
  treeAddOnResults('styleRules').forEach(function (more) {
    rules.push.apply(rules, more);
  });
  return rules.join(' ');
}

// Under a finger (phones, tablets) rows, captions and glyphs are at least 24
// pixels each way; the glyph's cell reaches into the blank column left of it.
function treeFingerRules() {
  return '@media (pointer: coarse) {' +
    ' .cvTree .cvRow { min-height: 24px; padding-top: 0; padding-bottom: 0; line-height: 24px; }' +
    ' .cvTree .cvRow > a:last-child { display: inline-block; min-width: 24px; max-width: 100%; min-height: 24px; vertical-align: top; }' +
    ' .cvTree .cvKnot { left: calc(var(--d) * 16px - 24px); width: 24px; height: 24px; background-position: 8px 0; } }';
}

// The connector glyph of a row below the root, without "ftv2" and ".bmp".
function treeConnector(node) {
  var last = treeIsLast(node) ? 'last' : '';
  if (treeHasChildren(node)) {
    return (treeOpen[node] ? 'm' : 'p') + last + 'node';
  }
  return last + 'node';
}

function treeRowClass(node) {
  if (node === 0) {
    return 'cvRow';
  }
  return 'cvRow ' + (treeIsFolder(node) ? '' : 'cvDoc ') + 'cvG' + treeConnector(node) +
    (treeOptions.interactive && treeHasChildren(node) ? ' cvToggle' : '');
}

function treeIconName(node) {
  if (!treeIsFolder(node)) {
    return 'ftv2doc.gif';
  }
  return treeHasChildren(node) && treeOpen[node] ? 'ftv2folderopen.gif' : 'ftv2folderclosed.gif';
}

// The markup of the ancestor columns of folder's entries: one element per
// run of columns with a line. Rows of one folder share it.
function treeColumnsHtml(folder) {
  var lines = [];
  for (var up = folder; up > 0; up = treeParent[up]) {
    lines.push(!treeIsLast(up));
  }
  // lines[k] is the column at 16 * (depth - 1 - k), counted from the innermost.
  var html = '';
  var columns = lines.length;
  for (var column = 0; column < columns; column++) {
    if (lines[columns - 1 - column]) {
      var run = 1;
      while (column + run < columns && lines[columns - 1 - column - run]) {
        run++;
      }
      html += '<div class="cvLines" style="left: ' + column * COLUMN + 'px; width: ' + run * COLUMN + 'px"></div>';
      column += run - 1;
    }
  }
  return html;
}

// A description arrives already escaped for HTML by the program that wrote
// the page (a name's "<" is "&lt;" in the statement), and the root's caption
// is markup on purpose: both go into the row unchanged. Links and targets
// are plain texts and are escaped here.
function treeCaptionHtml(node) {
  var slot = treeSlot[node];
  var html = '';
  if (treeOptions.useIcons) {
    html += '<img class="cvIcon" src="' + treeEscape(treeOptions.iconPath + treeIconName(node)) + '" alt="">';
  }
  var highlight = node === treeHighlighted ? ' class="cvHighlight"' : '';
  if (!treeOptions.textLinks) {
    return html + '<span' + (node === 0 ? ' id="cvC0"' : '') + highlight + '>' + slotCaption[slot] + '</span>';
  }
  var id = node === 0 ? ' id="cvC0"' : '';
  var target = slotTarget[slot] === null ? treeOptions.folderTarget : slotTarget[slot];
  // A folder's caption that leads nowhere is an anchor without a link: the
  // mouse opens the folder with it, and assistive technology meets the row,
  // a tree item that expands, not a link of its own.
  if (slotTarget[slot] === null && slotLink[slot] === 'javascript:undefined') {
    return html + '<a' + id + highlight + ' target="' + treeEscape(target) + '">' + slotCaption[slot] + '</a>';
  }
  return html + '<a' + id + highlight + ' href="' + treeEscape(slotLink[slot]) + '" target="' + treeEscape(target) + '"' +
    (target === '_blank' ? ' rel="noopener"' : '') + ' tabindex="-1">' + slotCaption[slot] + '</a>';
}

// The number of a folder's entries, of which a split page may not have
// loaded all yet.
function treeSetSize(parent) {
  if (parent < 0) {
    return 1;
  }
  return treeSplit !== null ? treeSplit.setSize(parent) : treeEntries[parent];
}

// The add-ons that add to the rows, found once.
var treeRowAddOns = null;

// Markup of the rows of the nodes rows[from, to); columns caches the
// ancestor columns of the last folder asked for.
function treeRowsHtml(rows, from, to) {
  treeRowAddOns = treeRowAddOns || treeAddOns.filter(function (addOn) {
    return addOn.row;
  });
  var out = [];
  var columnsOf = -1;
  var columns = '';
  var depth = 0;
  for (var i = from; i < to; i++) {
    var node = rows[i];
    var parent = treeParent[node];
    if (parent !== columnsOf) {
      columnsOf = parent;
      columns = parent > 0 ? treeColumnsHtml(parent) : '';
      depth = node === 0 ? 0 : treeDepth(node);
    }
    var item = '<div id="cvI' + node + '" role="treeitem" aria-level="' + (depth + 1) + '" aria-setsize="' +
      treeSetSize(parent) + '" aria-posinset="' + treePosition[node] + '"';
    if (treeHasChildren(node)) {
      item += ' aria-expanded="' + (treeOpen[node] === 1) + '"';
    }
    if (node === treeCurrent && treeOptions.interactive) {
      item += ' tabindex="0"';
    }
    var added = '';
    for (var k = 0; k < treeRowAddOns.length; k++) {
      var parts = treeRowAddOns[k].row(node);
      if (parts) {
        item += parts[0];
        added += parts[1];
      }
    }
    out.push(item + ' class="' + treeRowClass(node) + '" style="--d: ' + depth + '">' + columns +
      (node === 0 ? '' : '<div class="cvKnot"></div>') + added + treeCaptionHtml(node) + '</div>');
  }
  return out.join('');
}

