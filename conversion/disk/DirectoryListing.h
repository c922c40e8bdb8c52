#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace corvasel {

// What tells one folder from another on a running system: its file system and
// its inode there. A walk compares the folder it opens with the one it listed.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    static FolderIdentity Of(const struct stat& status)
    {
        return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    }

    friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

struct Subfolder {
    std::string name;
    FolderIdentity identity; // as it was listed
};

struct FileEntry {
    std::uint32_t nameOffset = 0; // block and place in DirectoryListing::nameBlocks
    std::uint32_t nameLength = 0;
    bool hidden = false;        // name begins with "."
    bool readOnly = false;      // nobody may write it
    bool system = false;        // not a regular file: device, FIFO, socket
    bool protectedFile = false; // the current user may not read it
    bool danglingLink = false;  // a link whose target is missing (or unreachable): listed only when asked
};

// An entry the views leave out that a run reports, so that nothing is left
// out without a word. Hidden entries, mount points and other file systems
// are left out by convention and not recorded.
struct LeftOutEntry {
    enum class Kind : unsigned char {
        UnopenedFolder, // a folder the user may not open
        Vanished,       // listed, but gone before it could be looked at
    };
    std::string name;
    Kind kind = Kind::Vanished;
    int error = 0;      // errno of the call that failed
    std::string reason; // the words of a listing read from a file, which has no errno; else empty
};

// A file's size and modification time (a link's: its target's; a dangling
// link's: its own), read only for runs that show them.
struct FileFigures {
    std::uint64_t size = 0;
    std::int64_t modified = 0; // seconds since the epoch
};

// One folder as the two views see it: its subfolders (names, natural order)
// and its files with their attributes (natural order). The file names stand
// back to back in a few blocks of text, as they were read, so that a tree of
// many files stays small in memory: a name's offset gives its block in the
// bits above NameShift and its place there in those below.
struct DirectoryListing {
    static constexpr unsigned NameShift = 16;
    static constexpr std::uint32_t NameMask = (std::uint32_t(1) << NameShift) - 1;

    std::vector<Subfolder> subfolders;
    std::vector<FileEntry> files;
    std::vector<std::string> nameBlocks;
    std::vector<FileFigures> figures;  // one per file, in their order; empty unless asked for
    std::vector<LeftOutEntry> leftOut; // natural order; usually empty

    std::string_view nameOf(const FileEntry& entry) const
    {
        return std::string_view(nameBlocks[entry.nameOffset >> NameShift]).substr(entry.nameOffset & NameMask, entry.nameLength);
    }
    // The listed subfolder of that name; null when there is none.
    const Subfolder* subfolder(std::string_view name) const;
};

using ListingPtr = std::shared_ptr<const DirectoryListing>;

} // namespace corvasel
