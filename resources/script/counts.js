// ---- Counts as the details column and the search's status show them.

// Digits in groups of three: "1,234,567".
function treeGrouped(count) {
  return String(count).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}
