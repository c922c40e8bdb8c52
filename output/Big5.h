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

} // namespace corvasel
