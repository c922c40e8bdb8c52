#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvasel {

// What NextCodePoint gives for a byte that starts no character.
constexpr char32_t InvalidCodePoint = 0xFFFFFFFF;

// Decodes the UTF-8 character at text[pos] and moves pos past it. A byte that
// starts no well-formed character (overlong forms and surrogates included)
// gives InvalidCodePoint and moves pos by that one byte, so every byte of a
// name is accounted for.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

// The UTF-8 form of the character c (at most 0x10FFFF), written into bytes,
// so that a hot loop needs no allocation.
std::string_view Utf8Of(char32_t c, char (&bytes)[4]);

// Appends the character c in UTF-8.
void AppendUtf8(std::string& out, char32_t c);
inline std::string Utf8Of(char32_t c)
{
    std::string text;
    AppendUtf8(text, c);
    return text;
}

} // namespace corvasel
