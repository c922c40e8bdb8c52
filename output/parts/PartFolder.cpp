#include "PartFolder.h"

#include "CurrentPartsScript.h"
#include "PageInPlace.h"
#include "PartFolderNames.h"
#include "PartsLock.h"

#include "base/Stopped.h"
#include "base/WorkerThread.h"
#include "output/files/OutputFolder.h"

#include <cerrno>
#include <exception>
#include <fstream>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace corvasel {

namespace {

constexpr std::string_view PartsInfix = ".parts-";

// Made private first: it gets the page's bits once its owner is given.
constexpr mode_t PrivateFolderMode = 0700;
constexpr mode_t PrivateFileMode = 0600;

// x where the page has r, so that whoever may read the page may open its
// folders; rwx for the owner, so that a later run can remove it.
mode_t FolderModeFor(mode_t pageMode)
{
    const mode_t bits = pageMode & 0777;
    return bits | ((bits & 0444) >> 2) | S_IRWXU;
}

// What a file system says when it keeps no modes or owners at all.
bool KeepsNoModes(int error) { return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS; }

// How often a run that waits for the leftovers' removal asks whether to stop.
constexpr std::chrono::milliseconds RemovalPoll{20};

// The process's umask as the kernel tells it; none where it does not.
std::optional<mode_t> ProcessUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return std::nullopt;
}

int OpenOwnedFolder(int parent, const std::string& name)
{
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

PartFolder::PartFolder(const OutputFolder& folder, std::string pageBase, std::string pageName, std::optional<KeptAttributes> kept, PartsEvents events)
    : m_folder(folder)
    , m_pageBase(std::move(pageBase))
    , m_pageName(std::move(pageName))
    , m_kept(kept)
    , m_events(std::move(events))
{
    const PartsLock lock(m_folder, m_pageBase, m_events);
    const PageInPlace inPlace = PageInPlace::Read(m_folder, m_pageName, m_pageBase);
    const bool scriptFollows = inPlace.known && currentScriptFollows(inPlace);
    create();
    if (scriptFollows)
        startRemovingLeftovers(inPlace.partsFolder.value_or(std::string()));
}

// A run that died after it put its page in place may have left the script
// naming the folder of the page before, which goes with the leftovers: set
// right first, or no folder goes.
bool PartFolder::currentScriptFollows(const PageInPlace& inPlace) const
{
    try {
        CurrentPartsScript(m_folder, m_pageBase, m_pageName).follow(inPlace);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

PartFolder::PartFolder(const OutputFolder& folder, const std::string& pageBase)
    : PartFolder(folder, pageBase, pageBase + ".html", std::nullopt, {})
{
}

// The folders no reader needs even now, all but the page in place's and
// those of runs under way, go while this run walks: a folder of a large
// tree's parts takes seconds to remove. The page in place keeps its folder
// whatever becomes of this run.
void PartFolder::startRemovingLeftovers(const std::string& pageInPlace) noexcept
{
    try {
        // The page in place may have been renamed by a run that died before
        // it synced the folder: made durable first, lest a power cut bring
        // back a page whose folder is gone.
        m_folder.sync();
    } catch (const std::system_error&) {
        return;
    }
    m_leftovers.emplace(m_folder, m_pageBase, std::vector<std::string>{m_name, pageInPlace});
    if (m_leftovers->empty())
        return;
    m_removal = StartWorkerThread(RemovalThreadName, [this](const std::stop_token& stop) {
        m_leftovers->remove(stop);
        m_removalDone.release();
    });
    // Without a thread to spare they go once the page is in place.
}

void PartFolder::finishRemovingLeftovers() noexcept
{
    if (!m_leftovers)
        return;
    if (m_removal)
        awaitRemoval();
    else
        m_leftovers->remove();
    m_staying = m_leftovers->failures();
    m_leftovers.reset();
}

// A run that failed lets the removal end, as what it removes no reader
// needs; a stopped run ends it between two files, and the next run removes
// what is left.
void PartFolder::awaitRemoval() noexcept
{
    while (!m_removalDone.try_acquire_for(RemovalPoll))
        if (runStopped()) {
            m_removal->request_stop();
            break;
        }
    m_removal.reset(); // joins
}

bool PartFolder::runStopped() const noexcept
{
    const StopCheck& stop = m_folder.stopCheck();
    try {
        return stop && stop();
    } catch (...) {
        return true;
    }
}

PartFolder::~PartFolder()
{
    if (m_removal)
        awaitRemoval();
    if (!m_published && m_fd.isOpen())
        PartFolderSweep::RemoveFolder(m_folder.fd(), m_name, m_fd.get());
}

// Made under the lock, and held with a shared lock at once, so that no other
// run takes it for a folder left over before this one holds it.
void PartFolder::create()
{
    for (int attempt = 0; attempt < 16 && !m_fd.isOpen(); ++attempt) {
        const std::string name = m_pageBase + std::string(PartsInfix) + NewRunId();
        const mode_t mode = m_kept ? PrivateFolderMode : 0777;
        if (RetryInterrupted(m_folder.stopCheck(), [&] { return ::mkdirat(m_folder.fd(), name.c_str(), mode); }) != 0) {
            if (errno == EEXIST)
                continue;
            FailWith(errno, "cannot create folder " + m_folder.pathOf(name));
        }
        m_fd = FileHandle(OpenOwnedFolder(m_folder.fd(), name));
        if (!m_fd.isOpen())
            FailWith(errno ? errno : EPERM, "cannot open folder " + m_folder.pathOf(name));
        m_name = name;
    }
    if (!m_fd.isOpen())
        FailWith(EEXIST, "cannot create a folder of parts for " + m_folder.pathOf(m_pageBase));
    if (::flock(m_fd.get(), LOCK_SH | LOCK_NB) != 0)
        FailWith(errno, "cannot lock folder " + m_folder.pathOf(m_name));
    if (m_kept) {
        giveOwner(m_fd.get());
        learnWhatPartsNeed();
    }
}

// Two calls more for each of tens of thousands of parts are worth sparing:
// a new file takes the run's user, the folder's group where the folder is
// set-group-ID (else the run's), and the mode it is made with less the
// umask. Where any of that is not known, each part gets both as before.
void PartFolder::learnWhatPartsNeed()
{
    struct stat status {};
    if (::fstat(m_fd.get(), &status) != 0)
        return;
    const gid_t newGroup = (status.st_mode & S_ISGID) != 0 ? status.st_gid : ::getegid();
    m_partsNeedOwner = (m_kept->owner && *m_kept->owner != ::geteuid()) || (m_kept->group && *m_kept->group != newGroup);
    try {
        const std::optional<mode_t> umask = ProcessUmask();
        m_partsNeedMode = m_partsNeedOwner || !umask || (m_kept->mode & 0777 & *umask) != 0;
    } catch (const std::exception&) {
        // an unreadable umask: the mode is given to each
    }
}

// A walk that meets the folder knows it for a folder of parts by its mark,
// or while the run works by the lock beside it.
void PartFolder::mark() const { write(PartsMark, {}); }

// The page's owner first, which may clear bits, then its mode, each where the
// part did not get it as it was made. Where the file system keeps neither
// the page said so already; the parts are written all the same.
void PartFolder::givePartAttributes(int fd) const
{
    if (m_partsNeedOwner)
        giveOwner(fd);
    if (m_partsNeedMode && ::fchmod(fd, m_kept->mode & 0777) != 0 && !KeepsNoModes(errno))
        FailWith(errno, "cannot set the permissions of " + m_folder.pathOf(m_name));
}

// Only where the process may give it (root), and only where the file system
// keeps it; the page itself says when it could not.
void PartFolder::giveOwner(int fd) const
{
    if (!m_kept->owner && !m_kept->group)
        return;
    if (::fchown(fd, m_kept->owner.value_or(static_cast<uid_t>(-1)), m_kept->group.value_or(static_cast<gid_t>(-1))) != 0) {
        // kept where it can be, as the page's is
    }
}

const StopCheck& PartFolder::stopCheck() const { return m_folder.stopCheck(); }

void PartFolder::write(const std::string& fileName, std::string_view bytes) const { write(fileName, bytes, m_folder.stopCheck()); }

void PartFolder::write(const std::string& fileName, std::string_view bytes, const StopCheck& stop) const
{
    const std::string path = m_folder.pathOf(m_name + "/" + fileName);
    // Made private first where its owner is still to be given.
    const mode_t mode = !m_kept ? 0666 : m_partsNeedOwner ? PrivateFileMode : m_kept->mode & 0777;
    FileHandle file(RetryInterrupted(
        stop, [&] { return ::openat(m_fd.get(), fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode); }));
    if (!file.isOpen())
        FailWith(errno, "cannot create " + path);
    if (m_kept)
        givePartAttributes(file.get());
    file.writeAll(bytes, path, stop);
    file.close(path);
}

void PartFolder::append(const std::string& fileName, std::string_view bytes, const StopCheck& stop) const
{
    const std::string path = m_folder.pathOf(m_name + "/" + fileName);
    FileHandle file(
        RetryInterrupted(stop, [&] { return ::openat(m_fd.get(), fileName.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC); }));
    if (!file.isOpen())
        FailWith(errno, "cannot open " + path);
    file.writeAll(bytes, path, stop);
    file.close(path);
}

// One sync of the file system for all parts: a tree of many folders has as
// many parts, and a sync each would cost far more than the run.
void PartFolder::sync() const
{
    const std::string path = m_folder.pathOf(m_name);
    if (RetryInterrupted(m_folder.stopCheck(), [&] { return ::syncfs(m_fd.get()); }) != 0)
        FailWith(errno, "cannot write " + path);
    if (RetryInterrupted(m_folder.stopCheck(), [&] { return ::fsync(m_fd.get()); }) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        FailWith(errno, "cannot write folder " + path);
    m_folder.sync();
}

void PartFolder::publish(const std::function<void()>& putPageInPlace)
{
    if (m_kept && ::fchmod(m_fd.get(), FolderModeFor(m_kept->mode)) != 0 && !KeepsNoModes(errno))
        FailWith(errno, "cannot set the permissions of " + m_folder.pathOf(m_name));
    mark();
    sync();
    const PartsLock lock(m_folder, m_pageBase, m_events);
    const PageInPlace replaced = PageInPlace::Read(m_folder, m_pageName, m_pageBase);
    putPageInPlace();
    m_published = true;
    // The page is in place: what follows cannot fail the run. Without the
    // script readers of earlier pages only miss that it was replaced.
    try {
        CurrentPartsScript(m_folder, m_pageBase, m_pageName).name(m_name);
    } catch (const std::exception&) {
    } catch (const Stopped&) {
    }
    finishRemovingLeftovers();
    if (!replaced.known)
        return warnOfWhatStays();
    try {
        PartFolderSweep unneeded(m_folder, m_pageBase, {m_name, replaced.partsFolder.value_or(std::string())});
        unneeded.remove();
        m_staying.insert(m_staying.end(), unneeded.failures().begin(), unneeded.failures().end());
    } catch (const std::exception&) {
    }
    warnOfWhatStays();
}

// Once a folder, though both removals may have failed on it.
void PartFolder::warnOfWhatStays() const
{
    if (!m_events.warning)
        return;
    std::map<std::string, std::string> once;
    for (const PartFolderSweep::Failure& failure : m_staying)
        once.emplace(failure.name, failure.text);
    for (const auto& [name, text] : once)
        m_events.warning(text);
}

} // namespace corvasel
