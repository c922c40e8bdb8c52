// ESLint over the page script: each module of resources/script, and the
// script as the build assembles it for each set of page options. Run by
// ctest (browser.lint); prints what it finds and fails on any finding.
'use strict';

const path = require('node:path');
const { ESLint } = require('eslint');
const { pageScriptLines, scriptFeatures } = require('./page.js');

const top = path.join(__dirname, '..', '..');

async function main() {
  const eslint = new ESLint({ cwd: top, overrideConfigFile: path.join(__dirname, 'eslint.config.js') });
  const results = await eslint.lintFiles(['resources/script/*.js']);
  const optionSets = [[], ...scriptFeatures().map((feature) => [feature]), scriptFeatures()];
  for (const options of optionSets) {
    const text = pageScriptLines(options).join('\n') + '\n';
    const name = `page-script-${options.join('-') || 'plain'}.js`;
    results.push(...await eslint.lintText(text, { filePath: path.join(top, 'build', name) }));
  }
  const formatter = await eslint.loadFormatter('stylish');
  const report = await formatter.format(results);
  if (report) process.stdout.write(report);
  const problems = results.reduce((sum, result) => sum + result.errorCount + result.warningCount, 0);
  const linted = results.filter((result) => !result.messages.some((message) => /ignored/.test(message.message))).length;
  console.log(`${linted} of ${results.length} files linted, ${problems} problems`);
  process.exitCode = problems || linted !== results.length ? 1 : 0;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
