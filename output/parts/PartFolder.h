#pragma once

#include "base/FileHandle.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace corvasel {

class OutputFolder;

// The lock beside a page that runs to one page name take in turn while they
// create their folder of parts, and while one puts its page in place and
// removes the older folders: ".NAME.parts.lock". It is created once and never
// removed (a lock file removed while another run waits on it locks nothing).
class PartsLock {
public:
    // Takes the lock, waiting for another run that holds it. Throws
    // std::system_error when something other than a plain file stands at the
    // name, or Stopped.
    PartsLock(const OutputFolder& folder, std::string_view pageBase);
    PartsLock(const PartsLock&) = delete;
    PartsLock& operator=(const PartsLock&) = delete;

    static std::string FileName(std::string_view pageBase);

private:
    FileHandle m_file; // closing it releases the lock
};

// Whether a folder's name is that of a folder of parts of the page whose
// name, without ".html", is pageBase: "pageBase.parts-" and a run's id.
bool IsPartFolderName(std::string_view name, std::string_view pageBase);

// The folder of one run's parts beside its page, "NAME.parts-RUN/", where RUN
// tells this run from every other. It is made new and empty, and holds only
// the part files this run writes. While the run holds it no other run removes
// it; a run that does not publish removes it again, so a failed or stopped
// run leaves the earlier page and its parts as they were.
//
// A reader who loaded the previous page must still be able to open its
// folders, so publishing keeps the folder of the previous page and removes
// only those older than it, and the folders of runs that ended without
// publishing.
class PartFolder {
public:
    // What ps and debuggers call the thread that removes the leftovers.
    static constexpr const char* RemovalThreadName = "corvasel-remove";

    // pageBase: the page's file name without ".html". Throws
    // std::system_error, or Stopped.
    PartFolder(const OutputFolder& folder, std::string pageBase);
    ~PartFolder();
    PartFolder(const PartFolder&) = delete;
    PartFolder& operator=(const PartFolder&) = delete;

    // The folder's name, beside the page.
    const std::string& name() const { return m_name; }
    // What the run's own thread asks when a signal interrupts a call.
    const StopCheck& stopCheck() const;

    // Writes a new part file. Throws std::system_error, or Stopped.
    void write(const std::string& fileName, std::string_view bytes) const;
    // The same from another thread, which must not ask the run whether to
    // stop: stop says it instead. Safe beside the calls above on other files.
    void write(const std::string& fileName, std::string_view bytes, const StopCheck& stop) const;
    // Adds bytes at the end of a part file that write made: a file that grows
    // as the walk goes. stop is asked as by write above. Throws
    // std::system_error, or Stopped.
    void append(const std::string& fileName, std::string_view bytes, const StopCheck& stop) const;

    // Puts every part on the disk, then calls putPageInPlace (which renames
    // the page over its name) under the lock, then removes the folders of
    // parts that no page a reader may still have open needs. Throws what
    // putPageInPlace throws; the folder then stays unpublished.
    void publish(const std::function<void()>& putPageInPlace);

    // Another run's folder of parts, locked for removal.
    struct OtherFolder {
        std::string name;
        FileHandle fd;
        std::optional<timespec> published;
    };

private:
    void create();
    void startRemovingLeftovers() noexcept;
    std::vector<OtherFolder> lockUnneededFolders() const noexcept;
    void sync() const;
    void markPublished() const;
    void removeUnneededFolders() const noexcept;

    const OutputFolder& m_folder;
    std::string m_pageBase;
    std::string m_name;
    FileHandle m_fd; // held with a shared lock: in use by this run
    bool m_published = false;
    std::optional<std::jthread> m_removal; // of the leftovers, while the run walks; joined first
};

} // namespace corvasel
