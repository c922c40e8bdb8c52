#pragma once

#include "conversion/LeftOut.h"

#include <string>
#include <vector>

namespace corvasel {

// One line for each kind of entry a finished run left out, with its count and
// the option that lists it, as the command line prints them on standard
// error after the count. Paths show control characters as "?".
std::vector<std::string> LeftOutLines(const LeftOut& leftOut);

} // namespace corvasel
