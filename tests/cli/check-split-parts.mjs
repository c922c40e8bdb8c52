// Checks that each split page can load every part it names: reads the page
// as a browser would (Big5), takes its folder of parts from its PARTSFOLDER
// setting, runs its statements against stand-ins of the tree script, and
// follows every insPart into the packs it names, each of which must be
// there, decode and run, and hand over the part it was named for, which
// then runs. Every script in the folder must at least compile. The script
// beside the page that names its current folder (.NAME.parts-current.js),
// where it stands, must run and name a folder of this page's parts that is
// there.
// Usage: node check-split-parts.mjs PAGE...
import { readFileSync, readdirSync, existsSync, statSync } from 'node:fs';
import vm from 'node:vm';
import { basename, dirname, join } from 'node:path';

const failures = [];

function decoded(file) {
    return new TextDecoder('big5', { fatal: true }).decode(readFileSync(file));
}

// The folder of parts as a path beside the page: the setting is a link.
function partsFolderOf(text) {
    const found = /\r\nPARTSFOLDER = "([^"]*)\/"\r\n/.exec(text);
    return found ? found[1].split('/').map(decodeURIComponent).join('/') : null;
}

// As the page finds it: the page's name, without ".html", in its folder.
function checkCurrentScript(page, fail) {
    const base = basename(page).replace(/\.html$/, '');
    const script = join(dirname(page), `.${base}.parts-current.js`);
    if (!existsSync(script)) return;
    const named = [];
    try {
        vm.runInNewContext(decoded(script), { treeCurrentParts: (folder) => named.push(folder) }, { filename: script });
    } catch (error) {
        return fail(`${script}: ${error.message}`);
    }
    if (named.length !== 1 || typeof named[0] !== 'string') return fail(`${script} names ${JSON.stringify(named)}`);
    const folder = partsFolderOf(`\r\nPARTSFOLDER = "${named[0]}"\r\n`);
    const ofThisPage = folder !== null && folder.startsWith(base) && /^\.parts-\d{14}-[0-9a-f]{8}$/.test(folder.slice(base.length));
    if (!ofThisPage) {
        return fail(`${script} names ${named[0]}, no folder of this page's parts`);
    }
    const path = join(dirname(page), folder);
    if (!existsSync(path) || !statSync(path).isDirectory()) fail(`${script} names ${folder}, which is not there`);
}

function checkPage(page) {
    const fail = (what) => failures.push(`${page}: ${what}`);
    checkCurrentScript(page, fail);
    const text = decoded(page);
    const parts = partsFolderOf(text);
    if (parts === null) return fail('names no folder of parts');
    const folder = join(dirname(page), parts);
    if (!existsSync(folder) || !statSync(folder).isDirectory()) return fail(`its folder ${parts} is not there`);

    const wanted = [];
    let handed = null;
    const node = () => ({});
    const sandbox = {
        gFld: node, gLnk: node, insFld: (parent, child) => child, insDoc: () => undefined,
        insPart: (parent, id, packs, entries) => {
            if (!Array.isArray(packs) || typeof entries !== 'number') throw new Error(`insPart(${id}) names no list of packs`);
            packs.forEach((pack, k) => wanted.push([id, k, pack]));
        },
        treePart: (id, k, level, fill) => {
            if (typeof fill !== 'function') throw new Error(`treePart(${id}, ${k}) hands over no statements`);
            handed.set(`${id}.${k}`, fill);
        },
    };
    vm.createContext(sandbox);
    // The statements stand in the body's script after the root's statement.
    const start = text.indexOf('\r\nlevel0 = gFld(');
    const end = text.indexOf('<!-- tmp123.gc 結尾處 -->');
    if (start < 0 || end < start) return fail('statements not found');
    vm.runInContext(text.slice(start, end), sandbox);

    // Each pack is run once; the parts it hands over wait for their folders.
    const packs = new Map();
    const packOf = (name) => {
        if (packs.has(name)) return packs.get(name);
        const file = join(folder, name);
        handed = new Map();
        packs.set(name, handed);
        if (!existsSync(file)) {
            fail(`${parts}/${name} is missing`);
        } else {
            try {
                vm.runInContext(decoded(file), sandbox, { filename: file });
            } catch (error) {
                fail(`${parts}/${name}: ${error.message}`);
            }
        }
        return packs.get(name);
    };
    for (let i = 0; i < wanted.length; i++) {
        const [id, k, pack] = wanted[i];
        const name = `${pack}.js`;
        const fill = packOf(name).get(`${id}.${k}`);
        if (!fill) {
            if (existsSync(join(folder, name))) fail(`${parts}/${name} does not hold part ${k} of folder ${id}`);
            continue;
        }
        try {
            fill();
        } catch (error) {
            fail(`${parts}/${name}, part ${k} of folder ${id}: ${error.message}`);
        }
    }
    for (const name of readdirSync(folder).filter((n) => n.endsWith('.js'))) {
        try {
            new vm.Script(decoded(join(folder, name)), { filename: name });
        } catch (error) {
            fail(`${parts}/${name} does not compile: ${error.message}`);
        }
    }
}

for (const page of process.argv.slice(2)) {
    try {
        checkPage(page);
    } catch (error) {
        failures.push(`${page}: ${error.message}`);
    }
}
if (failures.length) {
    console.error(failures.join('\n'));
    process.exit(1);
}
