#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvasel {

// What a finished run left out of its page besides what it leaves out by
// convention (hidden and system files, hidden folders, mount points): the
// command line prints it after the count, the window in its information box.
struct LeftOut {
    // Only the first few folders are named; the count holds them all.
    static constexpr std::size_t NamedFolders = 3;

    std::int64_t readOnlyFiles = 0;  // kept out by the read-only switch
    std::int64_t protectedFiles = 0; // kept out by the protected switch: the user may not read them
    std::int64_t unopenedFolders = 0;
    struct Folder {
        std::string path;
        std::string reason;
        friend bool operator==(const Folder&, const Folder&) = default;
    };
    std::vector<Folder> firstUnopenedFolders; // at most NamedFolders
    std::int64_t danglingLinks = 0;
    std::int64_t vanished = 0; // entries gone between the listing and a look at them

    bool any() const { return readOnlyFiles || protectedFiles || unopenedFolders || danglingLinks || vanished; }

    void addUnopenedFolder(const std::string& path, const std::string& reason)
    {
        ++unopenedFolders;
        if (firstUnopenedFolders.size() < NamedFolders)
            firstUnopenedFolders.push_back({path, reason});
    }
};

} // namespace corvasel
