// A name's bytes as a page or a listing shows them: each byte that starts
// no UTF-8 character shows as U+FFFD.
export function decodedName(bytes) {
    let shown = '';
    for (let i = 0; i < bytes.length;) {
        const lead = bytes[i];
        const length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
            : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length > 0 && i + length <= bytes.length) {
            try {
                shown += new TextDecoder('utf-8', { fatal: true }).decode(bytes.subarray(i, i + length));
                i += length;
                continue;
            } catch { /* not a character */ }
        }
        shown += '\uFFFD';
        i += 1;
    }
    return shown;
}
