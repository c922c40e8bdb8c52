// Reads a written page as a browser would (Big5, via TextDecoder), runs its
// tree statements against stand-ins of the tree script, and checks that every
// caption shows the name on disk and every link reaches the file.
// Usage: node check-page.mjs PAGE TOP_FOLDER absolute|relative|web [BASE_URL]
// (web: every link is BASE_URL and the file's path below TOP_FOLDER.)
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import vm from 'node:vm';
import { pathToFileURL } from 'node:url';
import { dirname, resolve } from 'node:path';
import { decodedName } from './decoded-name.mjs';

const [pagePath, top, mode, baseUrl] = process.argv.slice(2);
const failures = [];
const fail = (what) => failures.push(what);

const text = new TextDecoder('big5', { fatal: true }).decode(readFileSync(pagePath));
const start = text.indexOf('level0 = gFld(');
const end = text.indexOf('<!-- tmp123.gc 結尾處 -->');
if (start < 0 || end < start) {
    console.error('statements not found');
    process.exit(1);
}
const statements = text.slice(start, end);
if (/<\/script/i.test(statements) || statements.includes('<!--'))
    fail('the statements could close the script element');

// Stand-ins that record what the statements build.
const documents = [];
const folders = [];
const sandbox = {
    gFld: (description, link) => { const f = { description, link }; folders.push(f); return f; },
    insFld: (parent, child) => child,
    gLnk: (flags, description, link) => ({ flags, description, link }),
    insDoc: (parent, doc) => documents.push(doc),
};
vm.runInNewContext(statements, sandbox);

// The caption is HTML: it must hold no markup, and its text is the name.
function captionText(html) {
    if (/[<>"]/.test(html))
        fail(`caption carries markup: ${JSON.stringify(html)}`);
    return html.replace(/&(#x[0-9a-f]+|#[0-9]+|amp|lt|gt|quot|nbsp);/gi, (_, entity) => {
        const named = { amp: '&', lt: '<', gt: '>', quot: '"', nbsp: '\u00A0' }[entity.toLowerCase()];
        if (named)
            return named;
        return String.fromCodePoint(entity[1].toLowerCase() === 'x' ? parseInt(entity.slice(2), 16) : parseInt(entity.slice(1), 10));
    }).replace(/&#39;/g, "'");
}

// A name as the page should show it: UTF-8, each undecodable byte as U+FFFD,
// controls as their pictures (C1 ones as U+FFFD), spaces at the ends as
// U+2423 and each further space of a run inside as a no-break space.
function shownName(bytes) {
    const text = decodedName(bytes).replace(/[\x00-\x1F\x7F\x80-\x9F]/g, (c) => {
        const code = c.codePointAt(0);
        return String.fromCodePoint(code < 0x20 ? 0x2400 + code : code === 0x7F ? 0x2421 : 0xFFFD);
    });
    const [, leading, middle, trailing] = /^( *)(.*?)( *)$/s.exec(text);
    return leading.replace(/ /g, '\u2423') + middle.replace(/ {2,}/g, (run) => ' ' + '\u00A0'.repeat(run.length - 1))
        + trailing.replace(/ /g, '\u2423');
}

function percentDecodedBytes(link) {
    const bytes = [];
    const utf8 = Buffer.from(link, 'utf8');
    for (let i = 0; i < utf8.length; ++i) {
        if (utf8[i] === 0x25) {
            bytes.push(parseInt(utf8.subarray(i + 1, i + 3).toString('latin1'), 16));
            i += 2;
        } else {
            bytes.push(utf8[i]);
        }
    }
    return Buffer.from(bytes);
}

// Every file below top, as raw bytes relative to it.
function filesOnDisk(folder, prefix) {
    const found = [];
    for (const entry of readdirSync(folder, { encoding: 'buffer', withFileTypes: true })) {
        const relative = prefix ? Buffer.concat([prefix, Buffer.from('/'), entry.name]) : entry.name;
        const full = Buffer.concat([Buffer.from(folder), Buffer.from('/'), entry.name]);
        if (entry.isDirectory())
            found.push(...filesOnDisk(full, relative));
        else if (entry.name[0] !== 0x2E && !entry.name.toString('latin1').endsWith('.bmp') && !entry.name.toString('latin1').endsWith('.html'))
            found.push(relative);
    }
    return found;
}

const linked = new Set();
for (const doc of documents) {
    if (doc.flags !== 'B')
        fail(`flags ${doc.flags}`);
    if (mode === 'relative' && doc.link.startsWith('/'))
        fail(`relative link is not relative: ${doc.link}`);
    let full;
    if (mode === 'web') {
        // What the browser asks the server for, which decodes it below its root.
        const url = new URL(doc.link, 'file:///elsewhere/');
        const base = new URL(baseUrl);
        if (!doc.link.startsWith(baseUrl) || url.origin !== base.origin || !url.pathname.startsWith(base.pathname) || url.search || url.hash)
            fail(`link leaves the web address: ${JSON.stringify(doc.link)} is ${url.href}`);
        if (!/^[A-Za-z0-9\-._~!$&()*+,;=:@\/%]*$/.test(doc.link))
            fail(`link is not percent-encoded throughout: ${JSON.stringify(doc.link)}`);
        full = Buffer.concat([Buffer.from(top + '/'), percentDecodedBytes(url.pathname.slice(base.pathname.length))]);
    } else {
        // Resolved as the browser resolves it: relative links against the page's
        // own folder, absolute ones against the file system's root.
        const url = new URL(doc.link, mode === 'relative' ? pathToFileURL(dirname(resolve(pagePath)) + '/') : 'file:///');
        if (url.protocol !== 'file:' || url.host || url.search || url.hash)
            fail(`link leaves the path: ${JSON.stringify(doc.link)} is ${url.href}`);
        full = percentDecodedBytes(url.pathname);
    }
    if (!existsSync(full))
        fail(`link reaches nothing: ${JSON.stringify(doc.link)}`);
    const name = full.subarray(full.lastIndexOf(0x2F) + 1);
    if (captionText(doc.description) !== shownName(name))
        fail(`caption ${JSON.stringify(doc.description)} shows ${JSON.stringify(captionText(doc.description))}, not ${JSON.stringify(shownName(name))}`);
    linked.add(full.toString('hex'));
}
for (const relative of filesOnDisk(top, null)) {
    const full = Buffer.concat([Buffer.from(top + '/'), relative]);
    if (!linked.has(full.toString('hex')))
        fail(`file without link: ${JSON.stringify(relative.toString('latin1'))}`);
}
const folderNames = new Set(folders.slice(1).map((f) => captionText(f.description)));
for (const entry of readdirSync(top, { encoding: 'buffer', withFileTypes: true }))
    if (entry.isDirectory() && !folderNames.has(`{${shownName(entry.name)}}`))
        fail(`folder without caption: ${JSON.stringify(shownName(entry.name))}`);

if (failures.length) {
    console.error(failures.join('\n'));
    process.exit(1);
}
console.log(`${documents.length} documents and ${folders.length - 1} folders check out`);
