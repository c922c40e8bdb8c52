#pragma once

#include <string>
#include <string_view>

namespace corvasel {

// The text with every control character, and every byte that is not part of
// valid UTF-8, shown as "?": a file name must not move the terminal's cursor.
std::string PrintableText(std::string_view text);

// Columns that printable text takes: East Asian wide characters and emoji
// two, combining marks none, everything else one.
int DisplayWidth(std::string_view text);

// The start of printable text that fits in the columns.
std::string FitHead(std::string_view text, int columns);

// The end of printable text that fits in the columns, led by "..." when cut,
// so that a long file name keeps its extension.
std::string FitTail(std::string_view text, int columns);

} // namespace corvasel
