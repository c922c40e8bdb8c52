#pragma once

#include <string_view>

namespace corvasel {

// The text without the characters of blanks at either end: spaces for the
// pieces of a pattern, spaces and tabs around a depth.
std::string_view Trimmed(std::string_view text, std::string_view blanks = " ");

} // namespace corvasel
