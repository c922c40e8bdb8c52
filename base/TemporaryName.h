#pragma once

#include <string>
#include <string_view>

namespace corvasel {

// A short hidden name for a file on its way into place or out of it, most
// likely used by no one else; callers create it exclusively.
std::string TemporaryName();
// Whether a name is one TemporaryName makes: such a file is only on its way
// (of this run or another), and no listing shows it.
bool IsTemporaryName(std::string_view name);

} // namespace corvasel
