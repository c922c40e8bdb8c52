#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace corvasel {

class FilePattern;
class NameExclusions;

// What decides, without any file's attributes, whether a walk lists a file.
struct EntryCountRules {
    const FilePattern& pattern;
    bool hidden = false; // names beginning with "." are listed
    const NameExclusions& exclusions;
    std::int64_t depthLimit = 0; // a folder at this level is not descended into
};

// Counts the files below a top folder that a walk would list, from the
// folders' names and entry types alone: no file is looked at, so it costs a
// fraction of a walk and holds nothing but the open folders on its path. The
// attribute switches and links to folders are not told apart, so the count
// can be a little above what the walk lists. Folders are entered as the walk
// enters them: relative to their parent, never through a link, on the top
// folder's file system, hidden ones and those left out skipped.
// eachFolder is called for each folder entered (it may throw to stop).
// A top folder that cannot be opened counts nothing.
std::int64_t CountListedEntries(const std::string& top, const EntryCountRules& rules, const std::function<void()>& eachFolder);

} // namespace corvasel
