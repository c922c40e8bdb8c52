#pragma once

#include <cstdint>
#include <string>

namespace corvasel {

// The line for standard error about a page of pageBytes, or an empty text
// when browsers open a page of that size (conversion/LargePage.h).
std::string LargePageWarning(std::uintmax_t pageBytes);

// The same for the page file at path, as it now is.
std::string LargePageWarningFor(const std::string& path);

} // namespace corvasel
