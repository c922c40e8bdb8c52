// Preloaded into build/corvasel (LD_PRELOAD) to provoke the faults that a
// real system shows only now and then. CORVASEL_FAULT chooses them, separated
// by commas:
//   no-tmpfile                  open with O_TMPFILE fails with EOPNOTSUPP, as on vfat or NFS
//   no-descriptor-link          linkat with AT_EMPTY_PATH fails with ENOENT, as it does without
//                               CAP_DAC_READ_SEARCH on kernels before 6.10
//   raise-before-page-rename=S  raises signal S while the page is synced, before its rename
//   raise-after-page-rename=S   raises signal S just after the page's rename
//   wait-before-page-rename     while the page is synced: creates the file CORVASEL_FAULT_MARK
//                               and waits until it is removed or a signal arrives
//   block-in-open               the first open of an unnamed file blocks for real (on a pipe)
//                               until a signal ends it; CORVASEL_FAULT_MARK is created first
//   block-in-write              the same in the first write to an unnamed file
//   fail-data-sync              fdatasync fails with EIO, as a failing disk makes it
// The page is the file synced with at least PageBytes bytes (a glyph has 1,110).

#include "Interposing.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr off_t PageBytes = 16384;

// The chosen fault that starts with the text, empty if none does.
std::string FaultStartingWith(const std::string& start)
{
    const char* faults = std::getenv("CORVASEL_FAULT");
    std::string rest = faults ? faults : "";
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string fault = rest.substr(0, comma);
        if (fault.starts_with(start))
            return fault;
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    return "";
}

bool FaultIs(const char* name) { return FaultStartingWith(name) == name; }

// The signal of "name=SIGNAL" when that fault is chosen.
int SignalOf(const char* name)
{
    const std::string prefix = std::string(name) + "=";
    const std::string fault = FaultStartingWith(prefix);
    if (fault.empty())
        return 0;
    const std::string signal = fault.substr(prefix.size());
    if (signal == "SIGINT")
        return SIGINT;
    if (signal == "SIGTERM")
        return SIGTERM;
    if (signal == "SIGHUP")
        return SIGHUP;
    return std::atoi(signal.c_str());
}

std::string Mark()
{
    const char* mark = std::getenv("CORVASEL_FAULT_MARK");
    return mark ? mark : "";
}

using corvasel::shim::Next;
using corvasel::shim::OpenMode;

void CreateMark()
{
    const std::string mark = Mark();
    const int fd = Next<int (*)(const char*, int, ...)>("open")(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}

bool IsPage(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= PageBytes;
}

bool IsUnnamed(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 0;
}

// Blocks in the kernel the way a pipe or a hung file system does; a signal
// whose handler does not restart calls ends it with EINTR.
int BlockInOpen()
{
    CreateMark();
    const std::string pipe = Mark() + ".pipe";
    ::mkfifo(pipe.c_str(), 0600);
    return Next<int (*)(const char*, int, ...)>("open")(pipe.c_str(), O_RDONLY | O_CLOEXEC);
}

ssize_t BlockInRead()
{
    CreateMark();
    const std::string pipe = Mark() + ".pipe";
    ::mkfifo(pipe.c_str(), 0600);
    // Open for both ends so that the read waits for data instead of seeing no writer.
    const int fd = Next<int (*)(const char*, int, ...)>("open")(pipe.c_str(), O_RDWR | O_CLOEXEC);
    char byte;
    const ssize_t n = ::read(fd, &byte, 1);
    const int error = errno;
    ::close(fd);
    errno = error;
    return n;
}

void WaitForMarkRemoval()
{
    CreateMark();
    struct stat status {};
    const timespec pause{0, 10'000'000};
    while (::stat(Mark().c_str(), &status) == 0) {
        if (::nanosleep(&pause, nullptr) != 0 && errno == EINTR)
            return;
    }
}

bool g_blockedOpen = false;
bool g_blockedWrite = false;

bool ShouldBlockOpen(int flags)
{
    if ((flags & O_TMPFILE) != O_TMPFILE || !FaultIs("block-in-open") || g_blockedOpen)
        return false;
    g_blockedOpen = true;
    return true;
}

int OpenFault(int flags)
{
    if ((flags & O_TMPFILE) == O_TMPFILE && FaultIs("no-tmpfile")) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (ShouldBlockOpen(flags)) {
        const int fd = BlockInOpen();
        if (fd >= 0) {
            ::close(fd);
            errno = EINTR;
        }
        return -1;
    }
    return 0;
}

int AfterRename(int result, const char* to)
{
    const int error = errno;
    if (result == 0 && std::string(to).ends_with(".html")) {
        if (const int signal = SignalOf("raise-after-page-rename"))
            ::raise(signal);
    }
    errno = error;
    return result;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = OpenMode(flags, arguments);
    va_end(arguments);
    if (OpenFault(flags) < 0)
        return -1;
    return Next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = OpenMode(flags, arguments);
    va_end(arguments);
    if (OpenFault(flags) < 0)
        return -1;
    return Next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = OpenMode(flags, arguments);
    va_end(arguments);
    if (OpenFault(flags) < 0)
        return -1;
    return Next<int (*)(int, const char*, int, ...)>("openat")(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = OpenMode(flags, arguments);
    va_end(arguments);
    if (OpenFault(flags) < 0)
        return -1;
    return Next<int (*)(int, const char*, int, ...)>("openat64")(folder, path, flags, mode);
}

ssize_t write(int fd, const void* bytes, size_t count)
{
    if (FaultIs("block-in-write") && !g_blockedWrite && IsUnnamed(fd)) {
        g_blockedWrite = true;
        const ssize_t n = BlockInRead();
        if (n >= 0)
            errno = EINTR;
        return -1;
    }
    return Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, bytes, count);
}

int fsync(int fd)
{
    if (IsPage(fd)) {
        if (const int signal = SignalOf("raise-before-page-rename"))
            ::raise(signal);
        if (FaultIs("wait-before-page-rename"))
            WaitForMarkRemoval();
    }
    return Next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd)
{
    if (FaultIs("fail-data-sync")) {
        errno = EIO;
        return -1;
    }
    return Next<int (*)(int)>("fdatasync")(fd);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    if ((flags & AT_EMPTY_PATH) && FaultIs("no-descriptor-link")) {
        errno = ENOENT;
        return -1;
    }
    return Next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromFolder, from, toFolder, to, flags);
}

int rename(const char* from, const char* to) { return AfterRename(Next<int (*)(const char*, const char*)>("rename")(from, to), to); }

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    return AfterRename(Next<int (*)(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder, to), to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    return AfterRename(Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromFolder, from, toFolder, to, flags), to);
}

} // extern "C"
