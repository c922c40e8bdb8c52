#pragma once

#include <memory>
#include <string>
#include <vector>

namespace corvasel {

struct FileEntry {
    std::string name;
    bool hidden = false;         // name begins with "."
    bool readOnly = false;       // nobody may write it
    bool system = false;         // not a regular file: device, FIFO, socket
    bool protectedFile = false;  // the current user may not read it
};

// One folder as the two views see it: its subfolders (names, natural order)
// and its files with their attributes (natural order).
struct DirectoryListing {
    std::vector<std::string> subfolders;
    std::vector<FileEntry> files;
};

using ListingPtr = std::shared_ptr<const DirectoryListing>;

} // namespace corvasel
