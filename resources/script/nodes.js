// ---- Settings. The page assigns its own values after this script; they
// are read only when initializeDocument() runs.

window.USETEXTLINKS = 0;
window.STARTALLOPEN = 0;
window.USEFRAMES = 1;
window.USEICONS = 1;
window.WRAPTEXT = 0;
window.PRESERVESTATE = 0;
window.ICONPATH = '';
window.HIGHLIGHT = 0;

// The root folder; the page's root statement assigns it.
window.level0 = undefined;


// ---- Add-ons: the modules that a page carries for its options (the details
// column, the search field) register here, so that the tree calls into them
// only where the page has them. Each is an object with any of these:
//   options(options)   adds its settings to the options initializeDocument() reads
//   keep(slot, files, bytes, size, time)   the figures a statement gave a node
//   styleRules()       more rules for the page's style sheet
//   treeClass()        more class names for the tree's element
//   row(node)          [attributes, markup] added to a node's row, or null
//   placed()           the tree's element is in the page, not yet drawn
var treeAddOns = [];

// Calls hook on every add-on that has it; returns their results in order.
function treeAddOnResults(hook, args) {
  var results = [];
  for (var i = 0; i < treeAddOns.length; i++) {
    if (treeAddOns[i][hook]) {
      results.push(treeAddOns[i][hook].apply(null, args || []));
    }
  }
  return results;
}


// ---- Nodes. The statements make a folder or document object and hand it
// to insFld or insDoc, which copy what the tree needs into flat arrays: a
// page of a million documents keeps a million captions and links as they
// came, a few numbers per node, and no object or function per node.

// Per slot (a folder gets its slot when it is made, a document when it is
// inserted): caption, link, the target window of a document (null marks a
// folder) and the parent's slot (-1 before the folder is inserted).
var slotCaption = [];
var slotLink = [];
var slotTarget = [];
var slotParent = [];
// The slots of inserted nodes, in the order of their insertion, which is
// the order of the children of each folder.
var slotInserted = [];

function treeNewSlot(caption, link, target, parent) {
  var slot = slotCaption.length;
  slotCaption.push(caption);
  slotLink.push(link);
  slotTarget.push(target);
  slotParent.push(parent);
  return slot;
}

function TreeFolder(description, hreference) {
  this.description = String(description);
  this.hreference = String(hreference);
  this.slot = slotCaption ? treeNewSlot(this.description, this.hreference, null, -1) : -1;
}

function TreeDocument(description) {
  this.description = String(description);
  this.link = '';
  this.target = '_blank';
  // The figures of the details column, when the statement gives them.
  this.figures = null;
}

window.TreeFolder = TreeFolder;
window.TreeDocument = TreeDocument;

// A statement's figures go to the add-ons that show them; a page without
// such an add-on keeps none.
function treeKeepFigures(slot, files, bytes, size, time) {
  treeAddOnResults('keep', [slot, files, bytes, size, time]);
}

// A folder statement may add the number of files below the folder, their
// bytes and those bytes as the page shows them ("1.5K").
function gFld(description, hreference, files, bytes, size) {
  var folder = new TreeFolder(description, hreference);
  if (arguments.length > 2 && folder.slot >= 0) {
    treeKeepFigures(folder.slot, files, bytes, size, undefined);
  }
  return folder;
}

// The tree is built from what was inserted before initializeDocument(); a
// folder keeps the first parent it was given, so no folder can hang in two
// places or inside itself.
function insFld(parentFolder, childFolder) {
  if (slotParent && parentFolder instanceof TreeFolder && childFolder instanceof TreeFolder &&
      childFolder !== parentFolder && slotParent[childFolder.slot] === -1) {
    slotParent[childFolder.slot] = parentFolder.slot;
    slotInserted.push(childFolder.slot);
  }
  return childFolder;
}

// A refused gLnk leaves nothing to insert.
function insDoc(parentFolder, documentNode) {
  if (slotParent && parentFolder instanceof TreeFolder && documentNode instanceof TreeDocument) {
    var slot = treeNewSlot(documentNode.description, documentNode.link, documentNode.target, parentFolder.slot);
    slotInserted.push(slot);
    var figures = documentNode.figures;
    if (figures) {
      treeKeepFigures(slot, undefined, figures[0], figures[1], figures[2]);
    }
  }
  return documentNode;
}

// A document statement may add the file's bytes, those bytes as the page
// shows them and its modification time.
function gLnk(optionFlags, description, linkData, bytes, size, time) {
  var node = new TreeDocument(description);
  if (arguments.length > 3) {
    node.figures = [bytes, size, time];
  }
  return setItemLink(node, optionFlags, linkData) ? node : undefined;
}


// The window that the first letter of the option flags names.
var treeTargets = {B: '_blank', P: '_parent', R: 'basefrm', S: '_self', T: '_top'};

// The protocol that an optional second letter puts before the link.
var treeProtocols = {H: 'http://', S: 'https://', F: 'ftp://', M: 'mailto:', N: 'news:', L: 'file:///'};

function setItemLink(node, optionFlags, linkData) {
  var flags = optionFlags instanceof String ? String(optionFlags) : optionFlags;
  if (typeof flags !== 'string' || flags.length === 0) {
    alert('gLnk: the option flags must be a text such as "B", not ' + (typeof flags === 'string' ? 'an empty text' : String(optionFlags)) + '.');
    return false;
  }
  // An unknown letter still opens the link beside the page rather than over it.
  var first = flags.charAt(0);
  node.target = treeTargets.hasOwnProperty(first) ? treeTargets[first] : '_blank';
  var link = linkData === undefined || linkData === null ? '' : String(linkData);
  if (flags.length > 1 && treeProtocols.hasOwnProperty(flags.charAt(1))) {
    link = treeProtocols[flags.charAt(1)] + link;
  }
  node.link = link;
  return true;
}

