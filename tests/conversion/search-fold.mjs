// Runs the page's own search code (its folding, its query compiler and its
// matcher, as the build assembles them for a page with the search) over the
// names and queries of a table, and compares what it finds with what the
// program's patterns found.
//   node search-fold.mjs PAGE_SCRIPT_DIR TABLE
// TABLE: lines of query, name and 1 or 0 (the pattern *query* matched the
// name), apart by tabs. Prints every difference and fails on any.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

const [folder, tableFile] = process.argv.slice(2);
const pieces = fs.readFileSync(path.join(folder, 'pieces.txt'), 'utf8').split('\n').filter((line) => line !== '')
  .map((line) => line.split(' ')).filter(([feature]) => feature.split(',').includes('search'));
if (!pieces.some(([, file]) => file === 'search.js')) throw new Error('no search module in ' + folder);

// The search's modules need nothing of a page until they draw, only the
// tree's list of what joins it.
const context = vm.createContext({ treeAddOns: [] });
for (const [, file] of pieces) vm.runInContext(fs.readFileSync(path.join(folder, file), 'utf8'), context, { filename: file });
const found = vm.runInContext('(function (query, caption) { return searchSpan(caption, searchCompile(query)) !== null; })', context);

const differences = [];
for (const line of fs.readFileSync(tableFile, 'utf8').split('\n')) {
  if (line === '') continue;
  const [query, name, matched] = line.split('\t');
  if (found(query, name) !== (matched === '1')) {
    differences.push(`query ${JSON.stringify(query)}, name ${JSON.stringify(name)}: pattern ${matched === '1' ? 'matches' : 'does not match'}, search ${matched === '1' ? 'does not find it' : 'finds it'}`);
  }
}
if (differences.length) {
  console.log(differences.join('\n'));
  process.exitCode = 1;
}
