// Preloaded into build/corvasel to change the tree under a running walk, at a
// moment the test chooses, or to make the kernel refuse a folder. Inert unless
// its variables are set:
//   CORVASEL_SHIM_TRIGGER  a folder: when the program starts to list it ...
//   CORVASEL_SHIM_VICTIM   ... this folder is changed, once, as
//   CORVASEL_SHIM_ACTION   says: "remove", "chmod" (to 000), "link:TARGET"
//                          (replaced by a link to TARGET), "tmpfs" (a tmpfs
//                          mounted on it) or "bind:SOURCE" (SOURCE bound on it)
//   CORVASEL_SHIM_REFUSE   a name: opening a folder of that name fails with EACCES
//   CORVASEL_SHIM_VANISH   a name: the entry of that name is removed just before
//                          it is first looked at, after its folder was read
#include "Interposing.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool g_changed = false;
bool g_vanished = false;

bool SameFolder(int fd, const char* path)
{
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::stat(path, &named) == 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

int RemoveOne(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

void Fail(const char* what)
{
    std::fprintf(stderr, "walk fault shim: %s failed: %s\n", what, std::strerror(errno));
    std::_Exit(99);
}

void ChangeTheVictim()
{
    const char* victim = std::getenv("CORVASEL_SHIM_VICTIM");
    const char* action = std::getenv("CORVASEL_SHIM_ACTION");
    if (!victim || !action)
        return;
    const std::string what = action;
    if (what == "remove") {
        if (::nftw(victim, RemoveOne, 16, FTW_DEPTH | FTW_PHYS) != 0)
            Fail("remove");
    } else if (what == "chmod") {
        if (::chmod(victim, 0) != 0)
            Fail("chmod");
    } else if (what.starts_with("link:")) {
        const std::string moved = std::string(victim) + ".moved";
        if (::rename(victim, moved.c_str()) != 0 || ::symlink(what.substr(5).c_str(), victim) != 0)
            Fail("link");
    } else if (what == "tmpfs") {
        if (::mount("corvasel-test", victim, "tmpfs", 0, nullptr) != 0)
            Fail("tmpfs mount");
    } else if (what.starts_with("bind:")) {
        if (::mount(what.substr(5).c_str(), victim, nullptr, MS_BIND, nullptr) != 0)
            Fail("bind mount");
    }
}

bool Refused(const char* path, int flags)
{
    const char* refused = std::getenv("CORVASEL_SHIM_REFUSE");
    if (!refused || !(flags & O_DIRECTORY))
        return false;
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash ? slash + 1 : path, refused) == 0;
}

using corvasel::shim::Next;
using corvasel::shim::OpenMode;

void VanishBeforeTheFirstLook(int folder, const char* path, int flags)
{
    const char* vanish = std::getenv("CORVASEL_SHIM_VANISH");
    if (!vanish || g_vanished || !(flags & AT_SYMLINK_NOFOLLOW) || std::strcmp(path, vanish) != 0)
        return;
    g_vanished = true;
    if (::unlinkat(folder, path, 0) != 0)
        Fail("vanish");
}

template<typename Status> int StatAt(const char* name, int folder, const char* path, Status* status, int flags)
{
    VanishBeforeTheFirstLook(folder, path, flags);
    using Real = int (*)(int, const char*, Status*, int);
    static const Real real = Next<Real>(name);
    return real(folder, path, status, flags);
}

int OpenAt(const char* name, int folder, const char* path, int flags, mode_t mode)
{
    if (Refused(path, flags)) {
        errno = EACCES;
        return -1;
    }
    using Real = int (*)(int, const char*, int, ...);
    static const Real real = Next<Real>(name);
    return real(folder, path, flags, mode);
}

} // namespace

extern "C" {

DIR* fdopendir(int fd)
{
    using Real = DIR* (*)(int);
    static const Real real = Next<Real>("fdopendir");
    const char* trigger = std::getenv("CORVASEL_SHIM_TRIGGER");
    if (trigger && !g_changed && SameFolder(fd, trigger)) {
        g_changed = true;
        ChangeTheVictim();
    }
    return real(fd);
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = OpenMode(flags, arguments);
    va_end(arguments);
    return OpenAt("openat", folder, path, flags, mode);
}

int fstatat(int folder, const char* path, struct stat* status, int flags) { return StatAt("fstatat", folder, path, status, flags); }

int fstatat64(int folder, const char* path, struct stat64* status, int flags) { return StatAt("fstatat64", folder, path, status, flags); }

int openat64(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = OpenMode(flags, arguments);
    va_end(arguments);
    return OpenAt("openat64", folder, path, flags, mode);
}
}
