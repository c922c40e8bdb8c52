// ESLint's rules for the page script's modules (resources/script), run by
// lint.js. The modules share one function scope once assembled, so each may
// use what the others declare at their top level.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const js = require('@eslint/js');
const globals = require('globals');

const modulesFolder = path.join(__dirname, '..', '..', 'resources', 'script');

// The names a module declares at its top level (its lines that begin with
// "function NAME" or "var NAME").
function topLevelNames(file) {
  const names = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const found = /^(?:function|var) ([A-Za-z_$][\w$]*)/.exec(line);
    if (found) names.push(found[1]);
  }
  return names;
}

const modules = fs.readdirSync(modulesFolder).filter((name) => name.endsWith('.js'));
const declared = new Map(modules.map((name) => [name, topLevelNames(path.join(modulesFolder, name))]));
// The modules the build makes (the case-folding table) are in the page
// script's folder beside the others.
const scriptFolder = process.env.CORVASEL_PAGE_SCRIPT || path.join(__dirname, '..', '..', 'build', 'output', 'page-script');
if (fs.existsSync(scriptFolder)) {
  for (const name of fs.readdirSync(scriptFolder)) {
    if (name.endsWith('.js') && !modules.includes(name)) declared.set(name, topLevelNames(path.join(scriptFolder, name)));
  }
}

const common = {
  ...js.configs.recommended.rules,
  // The modules are written for old engines too: no let/const, arrow
  // functions or template literals (a template literal could run over a
  // line break, which the page's line form would change).
  'no-var': 'off',
  'prefer-const': 'off',
  'no-restricted-syntax': ['error',
    { selector: 'VariableDeclaration[kind!="var"]', message: 'the page script declares with var' },
    { selector: 'ArrowFunctionExpression', message: 'the page script uses function expressions' },
    { selector: 'TemplateLiteral', message: 'a template literal may span lines' }],
  'no-prototype-builtins': 'off',
  // A comment alone does not stay in the page.
  'no-empty': ['error', { allowEmptyCatch: true }],
  eqeqeq: 'error',
  curly: 'error',
  'no-shadow': ['error', { builtinGlobals: false }],
  'no-use-before-define': ['error', { functions: false, variables: false }],
  'max-lines-per-function': ['error', { max: 60 }],
};

module.exports = [
  ...modules.map((name) => ({
    files: [`resources/script/${name}`],
    languageOptions: {
      ecmaVersion: 2020,
      sourceType: 'script',
      globals: {
        ...globals.browser,
        // What the other modules declare, shared once the script is assembled.
        ...Object.fromEntries([...declared].filter(([other]) => other !== name)
          .flatMap(([, names]) => names.map((declaredName) => [declaredName, 'writable']))),
      },
    },
    rules: {
      ...common,
      // A module's top-level names are used by the others.
      'no-unused-vars': ['error', { vars: 'local', args: 'none', caughtErrors: 'none' }],
    },
  })),
  {
    // The script as pages carry it, for each set of options: whole, in its
    // own function, so nothing may stay unused or reach a module the page
    // does not carry.
    files: ['**/page-script-*.js'],
    languageOptions: { ecmaVersion: 2020, sourceType: 'script', globals: globals.browser },
    rules: {
      ...common,
      'no-unused-vars': ['error', { vars: 'all', args: 'none', caughtErrors: 'none' }],
      'no-implicit-globals': 'error',
      'max-lines-per-function': 'off',
    },
  },
];
