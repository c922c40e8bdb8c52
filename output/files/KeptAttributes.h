#pragma once

#include <optional>
#include <sys/types.h>

namespace corvasel {

// What a file written in place keeps of the earlier file at its name: its
// permission bits, and its owner and group where the process may give them
// (root).
struct KeptAttributes {
    mode_t mode = 0;
    std::optional<uid_t> owner;
    std::optional<gid_t> group;
};

} // namespace corvasel
