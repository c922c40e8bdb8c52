#pragma once

#include <string>
#include <string_view>

namespace corvasel {

class TextBuffer;

// Whether a page in Big5 can carry this character as it is.
bool Big5CanEncode(char32_t codePoint);

// Encodes UTF-8 text whose every character Big5 can carry; throws
// std::runtime_error otherwise.
std::string EncodeBig5(std::string_view utf8);
std::string EncodeBig5(const TextBuffer& utf8, std::string_view suffix);

// Appends the Big5 form of UTF-8 text, as EncodeBig5 gives it, character by
// character from a table that iconv fills once per character: fast enough
// for a page encoded piece by piece as it is written. Throws
// std::runtime_error for a character Big5 cannot carry; out then holds the
// text before it.
void AppendBig5(std::string& out, std::string_view utf8);

// The UTF-8 form of Big5 text; throws std::runtime_error where it is no Big5.
std::string DecodeBig5(std::string_view big5);

} // namespace corvasel
