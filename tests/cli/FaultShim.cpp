// Faults for the program's tests, loaded into build/corvasel with LD_PRELOAD
// and chosen by environment variables:
//   CORVASEL_FAULT_OPEN=SUFFIX  opening a path that ends in SUFFIX fails with EIO
//   CORVASEL_FAULT_NO_PROC=1    /proc/self/exe cannot be read, as without /proc
//   CORVASEL_FAULT_NO_EXECFN=1  and the kernel's AT_EXECFN is missing as well

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/auxv.h>
#include <unistd.h>

namespace {

bool Wanted(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

bool OpenFails(const char* path)
{
    const char* suffix = std::getenv("CORVASEL_FAULT_OPEN");
    if (!suffix || !*suffix || !path)
        return false;
    const std::size_t pathLength = std::strlen(path);
    const std::size_t suffixLength = std::strlen(suffix);
    return pathLength >= suffixLength && std::strcmp(path + pathLength - suffixLength, suffix) == 0;
}

template<typename Function> Function Next(const char* name) { return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name)); }

mode_t ModeArgument(int flags, std::va_list arguments) { return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0; }

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    if (OpenFails(path)) {
        errno = EIO;
        return -1;
    }
    static const auto next = Next<int (*)(const char*, int, ...)>("open");
    return next(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    if (OpenFails(path)) {
        errno = EIO;
        return -1;
    }
    static const auto next = Next<int (*)(const char*, int, ...)>("open64");
    return next(path, flags, mode);
}

ssize_t readlink(const char* path, char* buffer, std::size_t size)
{
    if (Wanted("CORVASEL_FAULT_NO_PROC") && std::strncmp(path, "/proc/", 6) == 0) {
        errno = ENOENT;
        return -1;
    }
    static const auto next = Next<ssize_t (*)(const char*, char*, std::size_t)>("readlink");
    return next(path, buffer, size);
}

unsigned long getauxval(unsigned long type)
{
    if (type == AT_EXECFN && Wanted("CORVASEL_FAULT_NO_EXECFN")) {
        errno = ENOENT;
        return 0;
    }
    static const auto next = Next<unsigned long (*)(unsigned long)>("getauxval");
    return next(type);
}

} // extern "C"
