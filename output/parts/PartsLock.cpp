#include "PartsLock.h"

#include "PartFolderNames.h"

#include "base/TemporaryName.h"
#include "output/files/OutputFolder.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvasel {

namespace {

constexpr mode_t LockMode = 0600;
// A lock replaced again and again by someone else is given up on.
constexpr int Attempts = 100;

bool IsOwnLock(const struct stat& status) { return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 07777) == LockMode; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The umask may have taken bits of the mode a new file was given.
void GiveLockMode(int fd) { static_cast<void>(::fchmod(fd, LockMode)); }

std::string WhyReplaced(const struct stat& found)
{
    if (!S_ISREG(found.st_mode))
        return "it is no plain file";
    if (found.st_uid != ::geteuid())
        return "it belongs to another user";
    return "others may open it";
}

} // namespace

PartsLock::PartsLock(const OutputFolder& folder, std::string_view pageBase, const PartsEvents& events)
    : m_folder(folder)
    , m_events(events)
    , m_name(PartsLockName(pageBase))
    , m_path(folder.pathOf(m_name))
    , m_start(std::chrono::steady_clock::now())
{
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        FileHandle file = openLock();
        if (!file.isOpen())
            continue; // what stood at the name changed under the look: look again
        waitForLock(file);
        if (standsAtName(file)) {
            m_file = std::move(file);
            return;
        }
    }
    FailWith(EAGAIN, "cannot lock " + m_path + ": it is replaced again and again");
}

// The lock at the name, opened; not open when the name changed meanwhile.
FileHandle PartsLock::openLock()
{
    struct stat found {};
    if (::fstatat(m_folder.fd(), m_name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            FailWith(errno, "cannot lock " + m_path);
        return createLock();
    }
    if (IsOwnLock(found))
        return openOwnLock();
    if (S_ISDIR(found.st_mode))
        FailWith(EISDIR, "cannot lock " + m_path + ": a folder stands at its name");
    return replaceLock(found);
}

FileHandle PartsLock::createLock()
{
    // O_EXCL makes a new file or nothing: never one another user made first.
    FileHandle file(RetryInterrupted(m_folder.stopCheck(), [&] {
        return ::openat(m_folder.fd(), m_name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, LockMode);
    }));
    if (!file.isOpen()) {
        if (errno == EEXIST)
            return FileHandle();
        FailWith(errno, "cannot lock " + m_path);
    }
    GiveLockMode(file.get());
    return file;
}

FileHandle PartsLock::openOwnLock()
{
    // Nothing but a plain file is opened: O_NONBLOCK keeps a pipe swapped in
    // from blocking the open, and what was opened is looked at again.
    FileHandle file(RetryInterrupted(
        m_folder.stopCheck(), [&] { return ::openat(m_folder.fd(), m_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }));
    if (!file.isOpen()) {
        if (errno == ENOENT || errno == ELOOP)
            return FileHandle();
        FailWith(errno, "cannot lock " + m_path);
    }
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0)
        FailWith(errno, "cannot lock " + m_path);
    return IsOwnLock(opened) ? std::move(file) : FileHandle();
}

// A new lock is made under a temporary name and renamed over what stood at
// the lock's name, which is neither followed nor opened. Where a new file
// cannot be the run's own with 0600 either, the file system keeps no modes
// or owners, and the plain file found is the lock.
FileHandle PartsLock::replaceLock(const struct stat& found)
{
    const std::string temporary = TemporaryName();
    FileHandle file(RetryInterrupted(m_folder.stopCheck(), [&] {
        return ::openat(m_folder.fd(), temporary.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, LockMode);
    }));
    if (!file.isOpen())
        FailWith(errno, "cannot replace the lock " + m_path + " (" + WhyReplaced(found) + ")");
    GiveLockMode(file.get());
    struct stat made {};
    const bool keepsModes = ::fstat(file.get(), &made) == 0 && IsOwnLock(made);
    if (!keepsModes || ::renameat(m_folder.fd(), temporary.c_str(), m_folder.fd(), m_name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(m_folder.fd(), temporary.c_str(), 0);
        if (!keepsModes && S_ISREG(found.st_mode)) {
            FileHandle existing(RetryInterrupted(m_folder.stopCheck(), [&] {
                return ::openat(m_folder.fd(), m_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            }));
            struct stat opened {};
            if (existing.isOpen() && ::fstat(existing.get(), &opened) == 0 && S_ISREG(opened.st_mode))
                return existing;
            return FileHandle();
        }
        FailWith(keepsModes ? error : EPERM, "cannot replace the lock " + m_path + " (" + WhyReplaced(found) + ")");
    }
    return file;
}

// Polls rather than blocks, so that a stop ends the wait at once and the
// window goes on repainting; the host hears of a long wait once.
void PartsLock::waitForLock(const FileHandle& file)
{
    for (;;) {
        if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno != EWOULDBLOCK && errno != EINTR)
            FailWith(errno, "cannot lock " + m_path);
        if (!m_told && std::chrono::steady_clock::now() - m_start >= TellAfter) {
            m_told = true;
            if (m_events.waitingForLock)
                m_events.waitingForLock(m_path);
        }
        if ((m_events.carryOn && !m_events.carryOn()) || m_folder.stopRequested())
            throw Stopped{};
        const timespec pause{0, std::chrono::nanoseconds(RetryInterval).count()};
        ::nanosleep(&pause, nullptr); // a signal cuts it short, and the stop is asked at once
    }
}

void PartsLock::remove() const noexcept
{
    if (standsAtName(m_file))
        ::unlinkat(m_folder.fd(), m_name.c_str(), 0);
}

bool PartsLock::standsAtName(const FileHandle& file) const
{
    struct stat held {};
    struct stat named {};
    return ::fstat(file.get(), &held) == 0 && ::fstatat(m_folder.fd(), m_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named);
}

} // namespace corvasel
