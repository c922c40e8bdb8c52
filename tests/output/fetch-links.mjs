// Serves a folder with Debian's nginx, a static server that decodes a path's
// escapes into the bytes of the names, and fetches every link of a page made
// under a web address from it: each must answer with its file's bytes.
// Usage: node fetch-links.mjs PAGE TOP_FOLDER BASE_URL
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import vm from 'node:vm';

const require = createRequire(import.meta.url);
const { startNginx } = require('../browser/nginx.js');

const [pagePath, top, baseUrl] = process.argv.slice(2);
const text = new TextDecoder('big5', { fatal: true }).decode(readFileSync(pagePath));
const statements = text.slice(text.indexOf('level0 = gFld('), text.indexOf('<!-- tmp123.gc 結尾處 -->'));
const links = [];
vm.runInNewContext(statements, {
    gFld: () => ({}),
    insFld: (parent, child) => child,
    gLnk: (flags, description, link) => link,
    insDoc: (parent, link) => links.push(link),
});

function decodedPath(path) {
    const bytes = [];
    for (let i = 0; i < path.length; ++i) {
        if (path[i] === '%') {
            bytes.push(parseInt(path.slice(i + 1, i + 3), 16));
            i += 2;
        } else {
            bytes.push(...Buffer.from(path[i], 'utf8'));
        }
    }
    return Buffer.from(bytes);
}

const failures = [];
const server = await startNginx(top);
try {
    for (const link of links) {
        if (!link.startsWith(baseUrl)) {
            failures.push(`not under the web address: ${link}`);
            continue;
        }
        const served = server.origin + '/' + link.slice(baseUrl.length);
        const response = await fetch(served);
        const body = Buffer.from(await response.arrayBuffer());
        let expected = null;
        try {
            expected = readFileSync(Buffer.concat([Buffer.from(top + '/'), decodedPath(new URL(served).pathname.slice(1))]));
        } catch (error) {
            failures.push(`${link}: ${error.code}`);
        }
        if (response.status !== 200 || !expected || !body.equals(expected))
            failures.push(`${link}: status ${response.status}, ${body.length} bytes`);
    }
} finally {
    await server.stop();
}
if (failures.length || links.length === 0) {
    console.error(failures.join('\n') || 'no links');
    process.exit(1);
}
console.log(`${links.length} links served`);
