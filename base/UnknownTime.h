#pragma once

#include <cstdint>
#include <limits>

namespace corvasel {

// The modification time of a file whose listing gave none: shown as no time.
inline constexpr std::int64_t UnknownTime = std::numeric_limits<std::int64_t>::min();

} // namespace corvasel
