#pragma once

#include <cstdint>

namespace corvasel {

// The files a page lists at and below a folder, and their bytes: what the
// counting walk adds up and a folder's statement states (--details).
struct FolderDetails {
    std::int64_t files = 0;
    std::uint64_t bytes = 0;
    bool operator==(const FolderDetails&) const = default;
};

} // namespace corvasel
