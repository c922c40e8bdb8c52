#pragma once

#include "ParsedOptions.h"

#include <string>

namespace corvasel {

// Works out what the options say of each top folder once the operands are
// known: the FOLDERs', then the listings' (--listing): its web address
// (--base-url), which each listing needs. Returns the problem, empty when
// there is none.
std::string ChooseForTopFolders(ParsedOptions& parsed);

} // namespace corvasel
