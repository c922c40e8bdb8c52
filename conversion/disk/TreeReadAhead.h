#pragma once

#include "DirectoryListing.h"
#include "ReadingWatch.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace corvasel {

// A folder as the read-ahead found it: the folder it read, and its listing.
struct ReadAheadFolder {
    FolderIdentity identity;
    ListingPtr listing;
};

// Full path → folder, for every folder that could be read.
using ReadAheadFolders = std::unordered_map<std::string, ReadAheadFolder>;

// Reads a folder tree before the walks come to it. A large tree costs a few
// system calls per file, each a path lookup in the kernel; a small pool of
// threads makes them overlap. The walks still run on one thread and open
// every folder themselves, relative to its parent and never through a link;
// they take a folder's listing from here only when the folder they opened is
// the very one read here (same device and inode). So this is only a shortcut:
// a folder that cannot be read here is just missing, and the walk that comes
// to it reads it, or reports it, as it would without a read-ahead.
//
// Each folder below the top is opened here the same way, relative to its
// parent's descriptor with O_NOFOLLOW | O_DIRECTORY and checked against the
// parent's listing, so no link is followed and nothing outside the tree is
// read. All descriptors are closed when Read returns.
class TreeReadAhead {
public:
    // One thread a core, at most MaxThreads.
    static constexpr unsigned MaxThreads = 8;
    static unsigned DefaultThreads();

    // Reads the folder open as top (at path) and the folders below it, down
    // to `levels` levels (1: the top folder alone; 0 or below: all of them),
    // with `threads` threads, the calling one included. withFigures: the
    // listings carry their files' sizes and times, as the walk's would.
    // The threads ask watch's stop between entries. When watch has a pause,
    // the calling thread reads nothing itself (`threads` others do) and
    // calls the pause on a timer until the reading is done. Throws
    // Stopped, once every thread has finished, when it was stopped.
    static ReadAheadFolders Read(int top, const std::string& path, std::int64_t levels, unsigned threads = DefaultThreads(), bool withFigures = false,
                                 const ReadingWatch& watch = {});
};

} // namespace corvasel
