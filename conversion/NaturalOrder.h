#pragma once

#include <string_view>

namespace corvasel {

// The order a person expects in a list of names: letter case ignored, runs of
// digits compared as numbers ("file2" before "file10"); names that compare
// equal so are ordered by their bytes, so the order is total and stable.
bool NaturalLess(std::string_view a, std::string_view b);

} // namespace corvasel
