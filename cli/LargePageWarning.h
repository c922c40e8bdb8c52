#pragma once

#include <cstdint>
#include <string>

namespace corvasel {

// Browsers stop loading a one-page listing somewhere above this size (the
// browser benchmark finds where); a run whose page is larger says so.
inline constexpr std::uintmax_t LargePageBytes = 300'000'000;

// The line for standard error about a page of pageBytes, or an empty text
// when browsers open a page of that size.
std::string LargePageWarning(std::uintmax_t pageBytes);

// The same for the page file at path, as it now is.
std::string LargePageWarningFor(const std::string& path);

} // namespace corvasel
