#pragma once

#include "base/FileHandle.h"

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

class OutputFolder;

// The folders of parts of one page beside it that no reader needs. They are
// found under the page's lock and each is locked at once, so that no run
// takes one for its own meanwhile; they may be removed later, on another
// thread. Never a folder a run under way holds, never one that is kept.
class PartFolderSweep {
public:
    // Every folder of parts of pageBase in folder but those named in keep.
    PartFolderSweep(const OutputFolder& folder, std::string_view pageBase, const std::vector<std::string>& keep);
    PartFolderSweep(PartFolderSweep&&) noexcept = default;
    PartFolderSweep(const PartFolderSweep&) = delete;
    PartFolderSweep& operator=(const PartFolderSweep&) = delete;

    bool empty() const { return m_folders.empty() && m_failures.empty(); }

    // What ps and debuggers call the threads that remove files.
    static constexpr const char* ThreadName = "corvasel-remove";

    // Removes them: the files in each, the mark last, then the folder; a
    // link is removed, never followed. Safe on another thread. A few threads
    // beside the caller's remove a large folder's files with it, as a file
    // system that discards what it frees waits for the disk on each file. A
    // stop ends it between two files: a folder it leaves keeps its mark, and
    // is no failure (the next run removes it).
    void remove(const std::stop_token& stop = {}) noexcept;

    // The folders that stay though no reader needs them: the name and, as a
    // sentence, why.
    struct Failure {
        std::string name;
        std::string text;
    };
    const std::vector<Failure>& failures() const { return m_failures; }

    // Whether any folder of parts of pageBase may stand in folder.
    static bool AnyIn(const OutputFolder& folder, std::string_view pageBase);
    // Removes the folder name in parent, open as fd, as remove() does each;
    // gives the errno of what failed, ECANCELED if stopped, or 0.
    static int RemoveFolder(int parent, const std::string& name, int fd, const std::stop_token& stop = {}) noexcept;

private:
    struct Locked {
        std::string name;
        FileHandle fd;
    };

    void lockUnlessHeld(const std::string& name);
    void fail(const std::string& name, int error);

    FileHandle m_parent; // its own descriptor, for another thread
    std::string m_parentPath;
    std::vector<Locked> m_folders;
    std::vector<Failure> m_failures;
};

} // namespace corvasel
