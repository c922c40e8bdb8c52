/*
 * Converts between UTF-8 bytes and code points. Decoding takes the length from the lead byte,
 * gathers six bits from each following byte and checks the value before it moves past the whole
 * character. Encoding picks the length from the size of the value.
 */
#include "Utf8.h"

#include <cstdint>

namespace corvasel {

// pos must be below text.size(), since the lead byte is read unchecked.
char32_t NextCodePoint(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they fall through to the invalid
    // case.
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
        ++pos;
        return InvalidCodePoint;
    }
    if (pos + length > text.size()) {
        ++pos;
        return InvalidCodePoint;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const std::uint8_t next = byte(pos + k);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return InvalidCodePoint;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 has valid bits throughout but gives 0,
    // below the 0x800 that needs three bytes.
    const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++pos;
        return InvalidCodePoint;
    }
    pos += length;
    return c;
}

// The result points into bytes and lasts only as long as that array. For example, U+20AC becomes
// E2 82 AC.
std::string_view Utf8Of(char32_t c, char (&bytes)[4])
{
    std::size_t size = 0;
    if (c < 0x80) {
        bytes[size++] = static_cast<char>(c);
        return {bytes, size};
    }
    if (c < 0x800) {
        bytes[size++] = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        bytes[size++] = static_cast<char>(0xE0 | (c >> 12));
        bytes[size++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
        bytes[size++] = static_cast<char>(0xF0 | (c >> 18));
        bytes[size++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[size++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    bytes[size++] = static_cast<char>(0x80 | (c & 0x3F));
    return {bytes, size};
}

void AppendUtf8(std::string& out, char32_t c)
{
    char bytes[4];
    out += Utf8Of(c, bytes);
}

} // namespace corvasel
