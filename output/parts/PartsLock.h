#pragma once

#include "PartsEvents.h"
#include "base/FileHandle.h"

#include <chrono>
#include <string>
#include <string_view>

struct stat;

namespace corvasel {

class OutputFolder;

// The lock beside a page that runs to one page name take in turn while they
// create their folder of parts, and while one puts its page in place and
// removes the folders no reader needs: ".NAME.parts.lock".
//
// Only the run's own user may open it: it is a plain file of that user's
// with the mode 0600, opened without following a link. Anything else at its
// name (another user's file, one others may open, a link, a pipe) is
// replaced by a new lock, so that no other user can take it or hold it for
// ever; where it cannot be replaced (a folder that others own files in, with
// the sticky bit) the run fails, naming it. A lock is held only while it
// still stands at its name: one that was replaced meanwhile is taken anew.
// On a file system that keeps no modes or owners (vfat) the plain file there
// is the lock.
class PartsLock {
public:
    // Between two tries of a lock another run holds; the host is told after TellAfter.
    static constexpr std::chrono::milliseconds RetryInterval{20};
    static constexpr std::chrono::seconds TellAfter{1};

    // Takes the lock, waiting for another run that holds it. Throws
    // std::system_error, or Stopped (the host's carryOn said so, or a stop
    // was requested).
    PartsLock(const OutputFolder& folder, std::string_view pageBase, const PartsEvents& events);
    PartsLock(const PartsLock&) = delete;
    PartsLock& operator=(const PartsLock&) = delete;

    // Removes the lock from its name while it is held, once no folder of
    // parts needs it: a run waiting on it finds it gone and makes a new one.
    void remove() const noexcept;

private:
    FileHandle openLock();
    FileHandle createLock();
    FileHandle openOwnLock();
    FileHandle replaceLock(const struct stat& found);
    void waitForLock(const FileHandle& file);
    bool standsAtName(const FileHandle& file) const;

    const OutputFolder& m_folder;
    const PartsEvents& m_events;
    std::string m_name;
    std::string m_path;
    std::chrono::steady_clock::time_point m_start;
    bool m_told = false;
    FileHandle m_file; // closing it releases the lock
};

} // namespace corvasel
