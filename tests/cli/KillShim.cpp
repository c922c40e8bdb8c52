// Preloaded into build/corvasel to kill it at one step of publishing a split
// page, as SIGKILL, an OOM kill or a power cut would stop it. Publishing
// starts where the run first opens the parts' lock (it then makes its
// folder, removes what no reader needs, writes the parts, syncs them, puts
// the page in place and removes more); from there on the calls of five
// kinds are counted, on every thread:
//   open    open, open64, openat, openat64
//   write   write
//   sync    fsync, fdatasync, syncfs
//   rename  rename, renameat, renameat2, link, linkat
//   unlink  unlink, unlinkat
// Inert unless its variables are set:
//   CORVASEL_KILL_AT=KIND:N    the Nth call of KIND kills the process before it is made
//   CORVASEL_KILL_COUNTS=FILE  at its end the process writes "KIND N" lines
//                              into FILE: the calls of each kind it made
#include "Interposing.h"

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

using corvasel::shim::Next;
using corvasel::shim::OpenMode;

enum Kind { Open, Write, Sync, Rename, Unlink, Kinds };
constexpr const char* KindNames[Kinds] = {"open", "write", "sync", "rename", "unlink"};

std::atomic<bool> g_publishing{false};
std::atomic<long> g_calls[Kinds];

struct Target {
    int kind = -1;
    long call = 0;
};

Target KillTarget()
{
    Target target;
    const char* at = std::getenv("CORVASEL_KILL_AT");
    if (!at)
        return target;
    const char* colon = std::strchr(at, ':');
    if (!colon)
        return target;
    for (int kind = 0; kind < Kinds; ++kind)
        if (std::strncmp(at, KindNames[kind], static_cast<std::size_t>(colon - at)) == 0
            && std::strlen(KindNames[kind]) == static_cast<std::size_t>(colon - at))
            target.kind = kind;
    target.call = std::strtol(colon + 1, nullptr, 10);
    return target;
}

void NoteOpened(const char* path)
{
    if (std::string_view(path).ends_with(".parts.lock"))
        g_publishing.store(true);
}

// Counts a call about to be made, and kills the process at the chosen one.
void Count(Kind kind)
{
    if (!g_publishing.load())
        return;
    const long call = g_calls[kind].fetch_add(1) + 1;
    static const Target target = KillTarget();
    if (target.kind == kind && target.call == call)
        ::kill(::getpid(), SIGKILL);
}

// Written at the process's end, with the C library's own calls, uncounted.
__attribute__((destructor)) void WriteCounts()
{
    const char* file = std::getenv("CORVASEL_KILL_COUNTS");
    if (!file)
        return;
    char text[256];
    int length = 0;
    for (int kind = 0; kind < Kinds; ++kind)
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "%s %ld\n", KindNames[kind], g_calls[kind].load());
    const int fd = Next<int (*)(const char*, int, ...)>("open")(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, text, static_cast<size_t>(length)) < 0) {
        // nothing to tell it to
    }
    ::close(fd);
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = OpenMode(flags, arguments);
    va_end(arguments);
    NoteOpened(path);
    Count(Open);
    return Next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = OpenMode(flags, arguments);
    va_end(arguments);
    NoteOpened(path);
    Count(Open);
    return Next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = OpenMode(flags, arguments);
    va_end(arguments);
    NoteOpened(path);
    Count(Open);
    return Next<int (*)(int, const char*, int, ...)>("openat")(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = OpenMode(flags, arguments);
    va_end(arguments);
    NoteOpened(path);
    Count(Open);
    return Next<int (*)(int, const char*, int, ...)>("openat64")(folder, path, flags, mode);
}

ssize_t write(int fd, const void* bytes, size_t count)
{
    Count(Write);
    return Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, bytes, count);
}

int fsync(int fd)
{
    Count(Sync);
    return Next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd)
{
    Count(Sync);
    return Next<int (*)(int)>("fdatasync")(fd);
}

int syncfs(int fd)
{
    Count(Sync);
    return Next<int (*)(int)>("syncfs")(fd);
}

int rename(const char* from, const char* to)
{
    Count(Rename);
    return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    Count(Rename);
    return Next<int (*)(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    Count(Rename);
    return Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to)
{
    Count(Rename);
    return Next<int (*)(const char*, const char*)>("link")(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    Count(Rename);
    return Next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromFolder, from, toFolder, to, flags);
}

int unlink(const char* path)
{
    Count(Unlink);
    return Next<int (*)(const char*)>("unlink")(path);
}

int unlinkat(int folder, const char* path, int flags)
{
    Count(Unlink);
    return Next<int (*)(int, const char*, int)>("unlinkat")(folder, path, flags);
}

} // extern "C"
