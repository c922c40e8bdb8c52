#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

// Where a folder's record lies in its store; length 0: a folder without
// entries, which has none.
struct RecordPlace {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// One folder of a listing as its store keeps it: its subfolders with the
// places of their records, its files and the folders the listing says could
// not be opened, each in natural order.
struct FolderRecord {
    struct Subfolder {
        std::string name;
        RecordPlace place;
    };
    struct File {
        std::string name;
        std::uint64_t size = 0;
        std::int64_t modified = 0;
        bool timeKnown = false;
    };
    struct Unopened {
        std::string name;
        std::string reason;
    };

    std::vector<Subfolder> subfolders;
    std::vector<File> files;
    std::vector<Unopened> unopened;

    bool empty() const { return subfolders.empty() && files.empty() && unopened.empty(); }
    // Sorts each list (stable) and keeps the first of the subfolders of one name.
    void putInOrder();
    std::string encoded() const;
    // Throws std::runtime_error for bytes that are no record.
    static FolderRecord Decoded(std::string_view bytes);
};

} // namespace corvasel
