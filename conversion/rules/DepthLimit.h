#pragma once

#include <cstdint>
#include <string_view>

namespace corvasel {

// The folder level at which a walk stops descending, from the depth box's
// text: exactly "不限" is 9999, otherwise a decimal number (blanks around it
// allowed) rounded down, within −32768 … 32767. A limit of 0 or below is never
// reached, so the whole tree is listed. Throws std::runtime_error otherwise.
std::int64_t DepthLimit(std::string_view text);

constexpr std::int64_t UnlimitedDepth = 9999;
// The depth box's text for no limit.
inline constexpr std::string_view UnlimitedDepthText = "不限";

// How many levels of a tree the walks read under that depth text, the top
// folder's included: down to the limit, or all of them (0) where it is never
// reached. A text that is no number gives 1: the walks fail at the top.
std::int64_t LevelsToRead(std::string_view text);
// The same for a limit already read.
constexpr std::int64_t LevelsToRead(std::int64_t limit) { return limit >= 1 ? limit : 0; }

} // namespace corvasel
