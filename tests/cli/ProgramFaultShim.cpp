// Faults for the program's tests, loaded into build/corvasel with LD_PRELOAD
// and chosen by environment variables:
//   CORVASEL_PROGRAM_FAULT_WRITE_OVER=N  a write() of more than N bytes fails with
//                                        ENOSPC, as on a full disk: the page's, not a glyph's
//   CORVASEL_PROGRAM_FAULT_PART_WRITE=NAME  a write() to the part file NAME in a folder of
//                                        parts fails with ENOSPC, as when the disk fills mid-run
//   CORVASEL_PROGRAM_FAULT_NO_PROC=1     /proc/self/exe cannot be read, as without /proc
//   CORVASEL_PROGRAM_FAULT_NO_EXECFN=1   and the kernel's AT_EXECFN is missing as well
//   CORVASEL_PROGRAM_FAKE_PAGE_BYTES=N   lstat() of a regular ".html" file reports N bytes,
//                                        as of a page too large to write for a test

#include "Interposing.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Wanted(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

bool WriteFails(std::size_t count)
{
    const char* limit = std::getenv("CORVASEL_PROGRAM_FAULT_WRITE_OVER");
    return limit && *limit && count > std::strtoul(limit, nullptr, 10);
}

using corvasel::shim::Next;

ssize_t RealReadlink(const char* path, char* buffer, std::size_t size)
{
    static const auto next = Next<ssize_t (*)(const char*, char*, std::size_t)>("readlink");
    return next(path, buffer, size);
}

// Whether fd is open on the chosen part file: its path as /proc tells it.
bool IsFailingPart(int fd)
{
    const char* name = std::getenv("CORVASEL_PROGRAM_FAULT_PART_WRITE");
    if (!name || !*name)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = RealReadlink(link, target, sizeof target);
    if (length <= 0)
        return false;
    const std::string_view path(target, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash != std::string_view::npos && path.substr(slash + 1) == name && path.substr(0, slash).find(".parts-") != std::string_view::npos;
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* bytes, std::size_t count)
{
    if (WriteFails(count) || IsFailingPart(fd)) {
        errno = ENOSPC;
        return -1;
    }
    static const auto next = Next<ssize_t (*)(int, const void*, std::size_t)>("write");
    return next(fd, bytes, count);
}

ssize_t readlink(const char* path, char* buffer, std::size_t size)
{
    if (Wanted("CORVASEL_PROGRAM_FAULT_NO_PROC") && std::strncmp(path, "/proc/", 6) == 0) {
        errno = ENOENT;
        return -1;
    }
    return RealReadlink(path, buffer, size);
}

unsigned long getauxval(unsigned long type)
{
    if (type == AT_EXECFN && Wanted("CORVASEL_PROGRAM_FAULT_NO_EXECFN")) {
        errno = ENOENT;
        return 0;
    }
    static const auto next = Next<unsigned long (*)(unsigned long)>("getauxval");
    return next(type);
}

int lstat(const char* path, struct stat* status)
{
    static const auto next = Next<int (*)(const char*, struct stat*)>("lstat");
    const int result = next(path, status);
    const char* bytes = std::getenv("CORVASEL_PROGRAM_FAKE_PAGE_BYTES");
    if (result == 0 && bytes && *bytes && S_ISREG(status->st_mode) && std::string_view(path).ends_with(".html"))
        status->st_size = static_cast<off_t>(std::strtoull(bytes, nullptr, 10));
    return result;
}

} // extern "C"
