// Checks a JSON listing against the folders on disk: every folder and file
// it names exists with that name, path, size and modification time (local
// time, as TZ says), and every entry on disk that the listing should hold is
// there. Prints what differs and exits 1.
// Files the run itself wrote after the walk read them (--written) are listed
// but may have another size and time on disk now.
// Usage: node check-json.mjs LISTING TOP... [--absent NAME]... [--written NAME]... [--hidden] [--depth N]
import { readFileSync, readdirSync, lstatSync, statSync } from 'node:fs';
import { decodedName } from './decoded-name.mjs';

const args = process.argv.slice(2);
const listingPath = args.shift();
const tops = [];
const absent = new Set();
const written = new Set();
let hidden = false;
let depth = 0;
while (args.length) {
    const arg = args.shift();
    if (arg === '--absent')
        absent.add(Buffer.from(args.shift(), 'utf8').toString('hex'));
    else if (arg === '--written')
        written.add(Buffer.from(args.shift(), 'utf8').toString('hex'));
    else if (arg === '--hidden')
        hidden = true;
    else if (arg === '--depth')
        depth = Number(args.shift());
    else
        tops.push(Buffer.from(arg, 'utf8'));
}

const failures = [];
const fail = (what) => failures.push(what);

function isUtf8(bytes) {
    try {
        new TextDecoder('utf-8', { fatal: true }).decode(bytes);
        return true;
    } catch {
        return false;
    }
}

function percentDecoded(text) {
    if (/[^A-Za-z0-9\-._~/%]/.test(text))
        fail(`byte form holds a character that should be encoded: ${JSON.stringify(text)}`);
    const bytes = [];
    for (let i = 0; i < text.length; ++i) {
        if (text[i] === '%') {
            bytes.push(parseInt(text.slice(i + 1, i + 3), 16));
            i += 2;
        } else {
            bytes.push(text.charCodeAt(i));
        }
    }
    return Buffer.from(bytes);
}

// The exact bytes an entry's text and byte form stand for.
function bytesOf(entry, key) {
    const text = entry[key];
    if (typeof text !== 'string') {
        fail(`${key} missing in ${JSON.stringify(entry)}`);
        return Buffer.alloc(0);
    }
    const byteForm = entry[`${key}_bytes`];
    if (byteForm === undefined) {
        if (text.includes('\uFFFD') && !isUtf8(Buffer.from(text, 'utf8')))
            fail(`${key} ${JSON.stringify(text)} needs its bytes`);
        return Buffer.from(text, 'utf8');
    }
    const bytes = percentDecoded(byteForm);
    if (isUtf8(bytes))
        fail(`${key}_bytes given for valid UTF-8: ${byteForm}`);
    if (decodedName(bytes) !== text)
        fail(`${key} ${JSON.stringify(text)} does not show its bytes ${byteForm}`);
    return bytes;
}

const pad = (n, width = 2) => String(n).padStart(width, '0');
function localTimestamp(seconds) {
    const date = new Date(seconds * 1000);
    const offset = -date.getTimezoneOffset();
    const sign = offset < 0 ? '-' : '+';
    const minutes = Math.abs(offset);
    return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}T${pad(date.getHours())}:`
        + `${pad(date.getMinutes())}:${pad(date.getSeconds())}${sign}${pad(Math.floor(minutes / 60))}:${pad(minutes % 60)}`;
}

const join = (folder, name) => Buffer.concat([folder, Buffer.from(folder[folder.length - 1] === 0x2F ? '' : '/'), name]);
const show = (bytes) => JSON.stringify(decodedName(bytes));

let folders = 0;
let files = 0;

// What the listing should hold of a folder on disk: subfolders (not links,
// not hidden unless asked) unless the depth ends here, and every other entry
// but links to folders and broken links.
function expectedContents(path, level) {
    const expected = new Map();
    for (const name of readdirSync(path, { encoding: 'buffer' })) {
        if (absent.has(name.toString('hex')) || (!hidden && name[0] === 0x2E))
            continue;
        const full = join(path, name);
        const own = lstatSync(full);
        if (own.isDirectory()) {
            if (level !== depth && name[0] !== 0x2E)
                expected.set(name.toString('hex'), 'directory');
            continue;
        }
        let target;
        try {
            target = statSync(full);
        } catch {
            continue; // a broken link is no file
        }
        if (!target.isDirectory())
            expected.set(name.toString('hex'), 'file');
    }
    return expected;
}

function checkFolder(entry, path, level) {
    ++folders;
    const name = bytesOf(entry, 'name');
    const listedPath = bytesOf(entry, 'path');
    if (!listedPath.equals(path))
        fail(`folder path ${show(listedPath)} is not ${show(path)}`);
    const last = path.subarray(path.lastIndexOf(0x2F) + 1);
    if (!name.equals(last.length ? last : path))
        fail(`folder name ${show(name)} is not ${show(last)}`);
    if (!Array.isArray(entry.contents)) {
        fail(`folder ${show(path)} has no contents`);
        return;
    }
    const expected = expectedContents(path, level);
    let filesStarted = false;
    for (const child of entry.contents) {
        const childName = bytesOf(child, 'name');
        const key = childName.toString('hex');
        const full = join(path, childName);
        if (!expected.has(key)) {
            fail(`${show(full)} is listed but should not be`);
            continue;
        }
        if (expected.get(key) !== child.type)
            fail(`${show(full)} is listed as ${child.type}, not ${expected.get(key)}`);
        expected.delete(key);
        if (child.type === 'directory') {
            if (filesStarted)
                fail(`folder ${show(full)} comes after files`);
            checkFolder(child, full, level + 1);
        } else {
            filesStarted = true;
            checkFile(child, full);
        }
    }
    for (const [key, type] of expected)
        fail(`${type} ${show(join(path, Buffer.from(key, 'hex')))} is missing`);
}

function checkFile(entry, full) {
    ++files;
    const listedPath = bytesOf(entry, 'path');
    if (!listedPath.equals(full))
        fail(`file path ${show(listedPath)} is not ${show(full)}`);
    if (written.has(full.subarray(full.lastIndexOf(0x2F) + 1).toString('hex')))
        return;
    const status = statSync(full, { bigint: true });
    if (entry.size !== Number(status.size))
        fail(`${show(full)}: size ${entry.size}, on disk ${status.size}`);
    const ns = status.mtimeNs;
    const seconds = Number(ns >= 0n ? ns / 1000000000n : -((-ns + 999999999n) / 1000000000n));
    if (entry.time !== localTimestamp(seconds))
        fail(`${show(full)}: time ${entry.time}, on disk ${localTimestamp(seconds)}`);
}

let listing;
try {
    const bytes = readFileSync(listingPath);
    if (!isUtf8(bytes))
        throw new Error('the listing is not UTF-8');
    listing = JSON.parse(bytes.toString('utf8'));
} catch (error) {
    console.error(`not JSON: ${error.message}`);
    process.exit(1);
}
if (!Array.isArray(listing) || listing.length !== tops.length + 1)
    fail(`expected ${tops.length} folders and a report`);
else {
    tops.forEach((top, i) => checkFolder(listing[i], top, 1));
    const report = listing[tops.length];
    if (report.type !== 'report' || report.directories !== folders || report.files !== files)
        fail(`report ${JSON.stringify(report)}, but ${folders} directories and ${files} files are listed`);
}

if (failures.length) {
    console.error(failures.join('\n'));
    process.exit(1);
}
console.log(`${folders} folders and ${files} files check out`);
