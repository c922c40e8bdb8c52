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
// fraction of a walk and holds nothing but open folders. The attribute
// switches and links to folders are not told apart, so the count can be a
// little above what the walk lists. Folders are entered as the walk enters
// them: relative to their parent, never through a link, on the top folder's
// file system, hidden ones and those left out skipped.
// A top folder that cannot be opened counts nothing.
//
// A pool of `threads` threads reads the tree (0: TreeReadAhead's default),
// holding at most DescriptorBudget() folders open for its waiting tasks,
// while the calling thread only calls yield: once as the count starts, then
// about every ReadingWatch::PauseInterval until it ends. yield may throw to
// stop: the pool stops, and the exception leaves once every thread has ended.
std::int64_t CountListedEntries(const std::string& top, const EntryCountRules& rules, const std::function<void()>& yield, unsigned threads = 0);

// The same count on the calling thread alone, folder after folder, calling
// eachFolder for each folder entered (it may throw to stop): the reference
// that the pool's count is held to.
std::int64_t CountListedEntriesOnOneThread(const std::string& top, const EntryCountRules& rules, const std::function<void()>& eachFolder);

} // namespace corvasel
