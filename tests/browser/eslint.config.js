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
// "function NAME", "var NAME", or in an optional module "let NAME", "const
// NAME" or "class NAME").
function topLevelNames(file) {
  const names = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const found = /^(?:function|var|let|const|class) ([A-Za-z_$][\w$]*)/.exec(line);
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

// The modules that every page carries: those modules.txt marks "every",
// read as the build reads the list (cmake/PageScriptAssemble.cmake).
function everyPageModules() {
  const lines = fs.readFileSync(path.join(modulesFolder, 'modules.txt'), 'utf8').split('\n');
  return lines.filter((line) => line !== '' && !line.startsWith('#')).flatMap((line) => {
    const entry = /^([^ \t]+)[ \t]+([a-z,+]+)$/.exec(line);
    if (!entry) throw new Error(`modules.txt: not a module and its options: ${line}`);
    return entry[2] === 'every' ? [entry[1]] : [];
  });
}

const everyPage = new Set(everyPageModules());

// What a module may use. The modules every page carries keep to ES5 syntax,
// so that a browser the page's detection does not know still reads a page
// made without options and gets its whole tree written open; of the later
// built-ins they use Map and the typed arrays only. The optional modules may
// use later syntax (ES2020 at most, no template literals) and built-ins: a
// page made with options asks more of its browser.
const everyPageSyntax = {
  ecmaVersion: 5,
  builtins: { Map: 'readonly', Int32Array: 'readonly', Uint8Array: 'readonly', Uint16Array: 'readonly', Float64Array: 'readonly' },
};
const optionalSyntax = { ecmaVersion: 2020, builtins: {} };

const common = {
  ...js.configs.recommended.rules,
  // A template literal may run over a line break, which the page's line
  // form would change.
  'no-restricted-syntax': ['error', { selector: 'TemplateLiteral', message: 'a template literal may span lines' }],
  'no-prototype-builtins': 'off',
  // A comment alone does not stay in the page.
  'no-empty': ['error', { allowEmptyCatch: true }],
  eqeqeq: 'error',
  curly: 'error',
  'no-shadow': ['error', { builtinGlobals: false }],
  'no-use-before-define': ['error', { functions: false, variables: false }],
  'max-lines-per-function': ['error', { max: 60 }],
};

function syntaxOf(name) {
  return everyPage.has(name) ? everyPageSyntax : optionalSyntax;
}

module.exports = [
  ...modules.map((name) => ({
    files: [`resources/script/${name}`],
    languageOptions: {
      ecmaVersion: syntaxOf(name).ecmaVersion,
      sourceType: 'script',
      globals: {
        ...globals.browser,
        ...syntaxOf(name).builtins,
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
  {
    // A page made without options carries the modules of every page only,
    // and so keeps to their syntax whole.
    files: ['**/page-script-plain.js'],
    languageOptions: { ecmaVersion: everyPageSyntax.ecmaVersion, globals: { ...globals.browser, ...everyPageSyntax.builtins } },
  },
];
