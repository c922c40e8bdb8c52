#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

// Cuts Exp at every Deli into pieces, empty ones included; varCount −1 keeps
// all, otherwise at most varCount pieces. Comp 0 compares exactly (the only mode).
std::vector<std::string> SimuSplit(std::string_view Exp, std::string_view Deli, std::int32_t varCount = -1, std::int16_t Comp = 0);

} // namespace corvasel
