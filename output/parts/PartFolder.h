#pragma once

#include "PartFolderSweep.h"
#include "PartsEvents.h"
#include "base/FileHandle.h"
#include "output/files/KeptAttributes.h"

#include <functional>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>
#include <thread>

namespace corvasel {

class OutputFolder;
struct PageInPlace;

// The folder of one run's parts beside its page, "NAME.parts-RUN/", where RUN
// tells this run from every other. It is made new and empty, holds only the
// part files this run writes and, once published, its mark, and takes the earlier page's
// permissions (a folder gets x where the page has r, and keeps rwx for its
// owner, so that a later run can remove it) and, when root runs, its owner
// and group; without an earlier page it follows the umask. While the run
// holds it no other run removes it; a run that does not publish removes it
// again, so a failed or stopped run leaves the earlier page and its parts as
// they were.
//
// What is kept is learnt from the page in place alone (PageInPlace): the
// folder it names stays whatever becomes of any run. Publishing keeps the
// folder of the page it replaces, for readers who have that page open, and
// removes the others no run holds; the script beside the page names the
// folder of the page in place (CurrentPartsScript).
class PartFolder {
public:
    // What ps and debuggers call the thread that removes the leftovers.
    static constexpr const char* RemovalThreadName = PartFolderSweep::ThreadName;

    // pageName: the page's file name, pageBase the same without ".html";
    // kept: what the page keeps of the earlier page. Throws
    // std::system_error, or Stopped.
    PartFolder(const OutputFolder& folder, std::string pageBase, std::string pageName, std::optional<KeptAttributes> kept, PartsEvents events);
    // For the page pageBase + ".html", new, with no one to tell.
    PartFolder(const OutputFolder& folder, const std::string& pageBase);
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
    // parts that no page a reader may still have open needs; each that stays
    // is told to the warning event once. Throws what putPageInPlace throws;
    // the folder then stays unpublished.
    void publish(const std::function<void()>& putPageInPlace);

private:
    bool currentScriptFollows(const PageInPlace& inPlace) const;
    void create();
    void mark() const;
    void giveOwner(int fd) const;
    void learnWhatPartsNeed();
    void givePartAttributes(int fd) const;
    void startRemovingLeftovers(const std::string& pageInPlace) noexcept;
    void finishRemovingLeftovers() noexcept;
    void awaitRemoval() noexcept;
    bool runStopped() const noexcept;
    void sync() const;
    void warnOfWhatStays() const;

    const OutputFolder& m_folder;
    std::string m_pageBase;
    std::string m_pageName;
    std::optional<KeptAttributes> m_kept;
    PartsEvents m_events;
    std::string m_name;
    FileHandle m_fd; // held with a shared lock: in use by this run
    bool m_published = false;
    bool m_partsNeedOwner = true; // a part's owner and mode, once it is made
    bool m_partsNeedMode = true;
    std::optional<PartFolderSweep> m_leftovers; // removed while the run walks
    std::vector<PartFolderSweep::Failure> m_staying;
    std::binary_semaphore m_removalDone{0}; // released as the removal ends
    std::optional<std::jthread> m_removal;  // of the leftovers; joined first
};

} // namespace corvasel
