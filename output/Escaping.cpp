/*
 * Turns raw names and paths into the bodies of JavaScript string literals, one decoded character
 * at a time. AppendEach hands each character, with the bytes it was read from, to one of two
 * rules: captions are escaped as HTML within script, links as URLs within script. Both let through
 * only characters Big5 can carry, since encoding the page throws on any other.
 */
#include "Escaping.h"

#include "Big5.h"
#include "Utf8.h"

#include <cstdint>

namespace corvasel {

namespace {

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

void AppendHex2(std::string& out, unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[(value >> 4) & 0xF];
    out += digits[value & 0xF];
}

void AppendJsEscape(std::string& out, char32_t c)
{
    // Both forms have a fixed width, so a hex digit that follows in the name stays out of the
    // escape: U+0007 before "1" gives \x071.
    if (c < 0x100) {
        out += "\\x";
        AppendHex2(out, static_cast<unsigned>(c));
    } else {
        out += "\\u";
        AppendHex2(out, static_cast<unsigned>(c >> 8));
        AppendHex2(out, static_cast<unsigned>(c & 0xFF));
    }
}

void AppendCaptionCharacter(std::string& out, char32_t c, std::string_view utf8)
{
    switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&#39;"; return;
    case '\\': out += "\\\\"; return;
    default: break;
    }
    if (c == InvalidCodePoint) {
        out += "&#65533;";
    } else if (IsControl(c)) {
        // Browsers read references to C1 controls as other characters, so
        // controls travel as script escapes instead.
        AppendJsEscape(out, c);
    } else if (Big5CanEncode(c) && c != 0x2028 && c != 0x2029) {
        out += utf8;
    } else {
        // U+2028 and U+2029 come here too, as older script engines end a string literal at them.
        // U+1F600 becomes &#128512;.
        out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
    }
}

void AppendPercentEncoded(std::string& out, std::string_view bytes)
{
    for (const char byte : bytes) {
        out += '%';
        AppendHex2(out, static_cast<std::uint8_t>(byte));
    }
}

void AppendLinkCharacter(std::string& out, char32_t c, std::string_view utf8)
{
    switch (c) {
    // These would end the path or start a query or fragment, a backslash
    // would become "/", and a ":" could make a relative link a scheme.
    case '%':
    case '#':
    case '?':
    case '\\':
    case ':': AppendPercentEncoded(out, utf8); return;
    case '"': out += "\\\""; return;
    case '\'': out += "\\'"; return;
    // Keeps "</script" from ending the script block early.
    case '<': out += "\\x3C"; return;
    default: break;
    }
    if (c == InvalidCodePoint || IsControl(c) || c == 0x2028 || c == 0x2029 || !Big5CanEncode(c))
        AppendPercentEncoded(out, utf8);
    else
        out += utf8;
}

template<typename AppendCharacter> void AppendEach(std::string& out, std::string_view raw, AppendCharacter append)
{
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t start = i;
        // Moves i past the bytes it read. The slice keeps them unchanged, so a link can
        // percent-encode even an undecodable byte as it stands on disk.
        const char32_t c = NextCodePoint(raw, i);
        append(out, c, raw.substr(start, i - start));
    }
}

} // namespace

void AppendCaptionLiteral(std::string& out, std::string_view rawName) { AppendEach(out, rawName, AppendCaptionCharacter); }

void AppendLinkLiteral(std::string& out, std::string_view rawPath) { AppendEach(out, rawPath, AppendLinkCharacter); }

} // namespace corvasel
