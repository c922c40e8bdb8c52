// Preloaded into build/corvasel to make the disk behave as other file systems
// do. Inert unless its variables are set:
//   CORVASEL_FS_STAT_MICROSECONDS=N  every stat of an entry costs N µs, as on
//                                    a slow network or FUSE file system
//   CORVASEL_FS_SIGNAL_AT_STAT=N     the Nth stat raises SIGTERM ...
//   CORVASEL_FS_STATS_AFTER=FILE     ... and each stat after it writes how many
//                                    there were so far into FILE
//   CORVASEL_FS_FUSE=1               statfs tells FUSE, and the inode numbers
//                                    of folders change between two looks, as
//                                    on a FUSE file system without stable ones
//   CORVASEL_FS_UNSTABLE_INODES=1    the same change of inode numbers, with no
//                                    FUSE told
//   CORVASEL_FS_NO_MODES=ERRNO       fchmod and fchown fail with ERRNO (a
//                                    number), as where modes cannot be kept
#include "Interposing.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

using corvasel::shim::Next;

constexpr long FuseMagic = 0x65735546;

long Number(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : 0;
}

std::atomic<long> g_stats{0};
std::atomic<bool> g_signalled{false};
std::atomic<long> g_statsAfterSignal{0};
std::atomic<int> g_countFile{-1};

void NoteStatsAfterSignal()
{
    const long after = g_statsAfterSignal.fetch_add(1) + 1;
    const int fd = g_countFile.load();
    if (fd < 0)
        return;
    char text[24];
    const int length = std::snprintf(text, sizeof text, "%020ld", after);
    (void)::pwrite(fd, text, static_cast<std::size_t>(length), 0);
}

void SendTheSignal()
{
    if (const char* file = std::getenv("CORVASEL_FS_STATS_AFTER"))
        g_countFile.store(::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    // To this thread, whose handler has run when raise returns: the program
    // knows of it from here on.
    ::raise(SIGTERM);
    g_signalled.store(true);
}

// What every stat of an entry pays and counts.
void Stat()
{
    static const long delay = Number("CORVASEL_FS_STAT_MICROSECONDS");
    static const long signalAt = Number("CORVASEL_FS_SIGNAL_AT_STAT");
    const long number = g_stats.fetch_add(1) + 1;
    // Counted once the signal is sent, not by number: others may start
    // theirs while the one that sends it waits.
    if (g_signalled.load())
        NoteStatsAfterSignal();
    if (delay > 0) {
        timespec pause{0, delay * 1000};
        while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {}
    }
    if (signalAt > 0 && number == signalAt)
        SendTheSignal();
}

bool InodesUnstable() { return Number("CORVASEL_FS_FUSE") != 0 || Number("CORVASEL_FS_UNSTABLE_INODES") != 0; }

// A folder's inode number as a look at its open descriptor tells it: never
// the number its parent's listing told.
template<class Status> void Unsettle(int result, Status* status)
{
    if (result == 0 && InodesUnstable() && S_ISDIR(status->st_mode))
        status->st_ino ^= 0x5a5a0000;
}

template<class Status> void TellFuse(int result, Status* status)
{
    if (result == 0 && Number("CORVASEL_FS_FUSE") != 0)
        status->f_type = FuseMagic;
}

int RefuseModes()
{
    static const long error = Number("CORVASEL_FS_NO_MODES");
    if (error == 0)
        return 0;
    errno = static_cast<int>(error);
    return -1;
}

} // namespace

extern "C" {

int fstatat(int folder, const char* name, struct stat* status, int flags)
{
    static const auto next = Next<int (*)(int, const char*, struct stat*, int)>("fstatat");
    Stat();
    return next(folder, name, status, flags);
}

int fstatat64(int folder, const char* name, struct stat64* status, int flags)
{
    static const auto next = Next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
    Stat();
    return next(folder, name, status, flags);
}

int fstat(int fd, struct stat* status)
{
    static const auto next = Next<int (*)(int, struct stat*)>("fstat");
    const int result = next(fd, status);
    Unsettle(result, status);
    return result;
}

int fstat64(int fd, struct stat64* status)
{
    static const auto next = Next<int (*)(int, struct stat64*)>("fstat64");
    const int result = next(fd, status);
    Unsettle(result, status);
    return result;
}

int fstatfs(int fd, struct statfs* status)
{
    static const auto next = Next<int (*)(int, struct statfs*)>("fstatfs");
    const int result = next(fd, status);
    TellFuse(result, status);
    return result;
}

int fstatfs64(int fd, struct statfs64* status)
{
    static const auto next = Next<int (*)(int, struct statfs64*)>("fstatfs64");
    const int result = next(fd, status);
    TellFuse(result, status);
    return result;
}

int statfs(const char* path, struct statfs* status)
{
    static const auto next = Next<int (*)(const char*, struct statfs*)>("statfs");
    const int result = next(path, status);
    TellFuse(result, status);
    return result;
}

int fchmod(int fd, mode_t mode)
{
    if (RefuseModes() != 0)
        return -1;
    static const auto next = Next<int (*)(int, mode_t)>("fchmod");
    return next(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group)
{
    if (RefuseModes() != 0)
        return -1;
    static const auto next = Next<int (*)(int, uid_t, gid_t)>("fchown");
    return next(fd, owner, group);
}
}
