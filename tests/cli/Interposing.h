#pragma once

// What the preloaded shims share: reaching the C library's own function
// behind the shim's, and the mode an open call may carry.

#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

namespace corvasel::shim {

// The next definition of name after the shim's own: the C library's.
template<class Function> Function Next(const char* name) { return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name)); }

// The mode argument of an open call, which follows its flags only where they
// create a file; 0 where there is none.
inline mode_t OpenMode(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace corvasel::shim
