#pragma once

#include <string>
#include <string_view>

namespace corvasel {

// The order a person expects in a list of names: letter case ignored, runs of
// digits compared as numbers ("file2" before "file10"); names that compare
// equal so are ordered by their bytes, so the order is total and stable.
bool NaturalLess(std::string_view a, std::string_view b);

// Appends to key a text whose plain byte order is the natural order without
// its final tie-break: for any names a and b, NaturalLess(a, b) is the same as
// key(a) < key(b), or a < b where the keys are equal. Worked out once per
// name, it makes sorting many names a matter of comparing bytes. Letters are
// folded to lower case, and each run of digits becomes one '0', the count of
// its digits without leading zeros (one byte: a name has at most 255 bytes)
// and those digits, so that runs compare as numbers and, like any digit,
// between the characters below '0' and those above '9'.
void AppendNaturalSortKey(std::string& key, std::string_view name);

} // namespace corvasel
