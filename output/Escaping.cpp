#include "Escaping.h"

#include "Big5.h"

#include <cstdint>

namespace corvasel {

namespace {

constexpr char32_t Invalid = 0xFFFFFFFF;

// Decodes one UTF-8 character at text[i] and advances i past it; an
// undecodable byte gives Invalid and advances by one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        ++i;
        return Invalid;
    }
    if (i + length > text.size()) {
        ++i;
        return Invalid;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const std::uint8_t next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return Invalid;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not characters.
    const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++i;
        return Invalid;
    }
    i += length;
    return c;
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

void AppendHex2(std::string& out, unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[(value >> 4) & 0xF];
    out += digits[value & 0xF];
}

void AppendJsEscape(std::string& out, char32_t c)
{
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
    if (c == Invalid) {
        out += "&#65533;";
    } else if (IsControl(c)) {
        // Browsers read references to C1 controls as other characters, so
        // controls travel as script escapes instead.
        AppendJsEscape(out, c);
    } else if (Big5CanEncode(c) && c != 0x2028 && c != 0x2029) {
        out += utf8;
    } else {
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
    case '%': case '#': case '?': case '\\': case ':':
        AppendPercentEncoded(out, utf8);
        return;
    case '"': out += "\\\""; return;
    case '\'': out += "\\'"; return;
    case '<': out += "\\x3C"; return;
    default: break;
    }
    if (c == Invalid || IsControl(c) || c == 0x2028 || c == 0x2029 || !Big5CanEncode(c))
        AppendPercentEncoded(out, utf8);
    else
        out += utf8;
}

template<typename AppendCharacter>
void AppendEach(std::string& out, std::string_view raw, AppendCharacter append)
{
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t start = i;
        const char32_t c = NextCodePoint(raw, i);
        append(out, c, raw.substr(start, i - start));
    }
}

} // namespace

void AppendCaptionLiteral(std::string& out, std::string_view rawName)
{
    AppendEach(out, rawName, AppendCaptionCharacter);
}

void AppendLinkLiteral(std::string& out, std::string_view rawPath)
{
    AppendEach(out, rawPath, AppendLinkCharacter);
}

} // namespace corvasel
