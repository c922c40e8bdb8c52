#pragma once

#include "conversion/LeftOut.h"

#include <string>
#include <vector>

namespace corvasel {

// Which kinds a report names: all, or only the entries the run could not
// read (folders that could not be opened, entries that vanished), which need
// a person, while the switches' choices (read-only and protected files,
// dangling links) do not.
enum class LeftOutKinds { All, Unreadable };

// One line for each kind of entry a finished run left out, with its count and
// the option that lists it, as the command line prints them on standard
// error after the count. Paths show control characters as "?".
std::vector<std::string> LeftOutLines(const LeftOut& leftOut, LeftOutKinds kinds = LeftOutKinds::All);

} // namespace corvasel
