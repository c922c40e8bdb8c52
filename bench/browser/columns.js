// The four ways the served benchmarks load a page, one column of their
// table each: Chromium and Firefox, each from file:// and from a private
// nginx (tests/browser/nginx.js) serving the same folder. And the table
// they print: one line per figure, with its target and a cell per column.
'use strict';

const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { startBrowser } = require('./drivers.js');
const { startNginx } = require('../../tests/browser/nginx.js');

// BROWSERS=chromium,firefox (the default) names the browsers to measure.
function browserNames() {
  return (process.env.BROWSERS || 'chromium,firefox').split(',').filter(Boolean);
}

const transports = ['file://', 'nginx'];

// Calls measure({ browser, transport, address, server }) for each column,
// each in a browser of its own (Firefox keeps one process for every file://
// page, which a column measures alone). address(file) is the address of a
// file below folder. Resolves to { columns: [{ title, ...result or error }],
// versions }.
async function measureColumns(folder, measure) {
  const server = await startNginx(folder);
  const columns = [];
  const versions = [server.version];
  try {
    for (const name of browserNames()) {
      for (const transport of transports) {
        const address = (file) => (transport === 'nginx'
          ? `${server.origin}/${file.split(path.sep).map(encodeURIComponent).join('/')}`
          : pathToFileURL(path.join(folder, file)).href);
        const browser = await startBrowser(name);
        if (!versions.includes(browser.version)) versions.push(browser.version);
        const title = `${browser.name} ${transport}`;
        try {
          columns.push({ title, ...await measure({ browser, transport, address, server }) });
        } catch (error) {
          // A column that fails says why in its cells; the others go on.
          columns.push({ title, error: String(error.message || error).split('\n')[0] });
        } finally {
          await browser.close();
        }
      }
    }
  } finally {
    await server.stop();
  }
  return { columns, versions };
}

function median(values) {
  const sorted = values.filter((value) => value !== null && value !== undefined).sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor((sorted.length - 1) / 2)] : null;
}

const ms = (value) => (value === null || value === undefined ? 'none' : `${value.toFixed(0)} ms`);
const mb = (value) => (value === null || value === undefined ? 'none' : `${value.toFixed(1)} MB`);
const kB = (bytes) => (bytes === null || bytes === undefined ? 'none' : `${(bytes / 1024).toFixed(0)} kB`);

// Columns a character takes in a terminal: two for the wide (CJK) ones.
const wide = /[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]/;
const width = (text) => [...text].reduce((sum, character) => sum + (wide.test(character) ? 2 : 1), 0);
const padded = (text, columns) => text + ' '.repeat(Math.max(0, columns - width(text)));

// rows: [figure, target, cell(column) -> text]. A column that failed shows
// its error in its first row and "failed" below.
function printTable(heading, columns, rows) {
  const header = ['figure', 'target', ...columns.map((column) => column.title)];
  const lines = rows.map(([figure, target, cell], index) => [figure, target,
    ...columns.map((column) => (column.error ? (index ? 'failed' : `failed: ${column.error}`) : cell(column)))]);
  const widths = header.map((title, i) => Math.max(width(title), ...lines.map((line) => width(line[i]))));
  const format = (cells) => `| ${cells.map((text, i) => padded(text, widths[i])).join(' | ')} |`;
  console.log(heading);
  console.log(format(header));
  console.log(`|${widths.map((columnWidth) => '-'.repeat(columnWidth + 2)).join('|')}|`);
  for (const line of lines) console.log(format(line));
}

module.exports = { measureColumns, median, ms, mb, kB, printTable };
