#pragma once

#include "Stopped.h"

#include <cerrno>
#include <functional>
#include <string>
#include <string_view>

namespace corvasel {

// Asked when a signal interrupted a system call: true means the run is to
// stop, so the call is not made again (it might block again for ever).
using StopCheck = std::function<bool()>;

// Throws std::system_error for the errno value error, its text what: the
// output names the file and the step.
[[noreturn]] void FailWith(int error, const std::string& what);

// Makes a system call again after a signal interrupted it, unless the run is
// to stop; gives the call's result, errno set as the call left it.
template<class Call> auto RetryInterrupted(const StopCheck& stop, Call call)
{
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
        if (stop && stop())
            throw Stopped{};
    }
}

// Owns a file descriptor; closes it unless it was closed on purpose.
class FileHandle {
public:
    explicit FileHandle(int fd = -1)
        : m_fd(fd)
    {
    }
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept
        : m_fd(other.m_fd)
    {
        other.m_fd = -1;
    }
    FileHandle& operator=(FileHandle&& other) noexcept;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

    // Writes every byte, resuming after partial writes; throws std::system_error
    // naming the path, or Stopped.
    void writeAll(std::string_view bytes, const std::string& path, const StopCheck& stop) const;
    // Puts the file's content on the disk before it gets its name.
    void sync(const std::string& path, const StopCheck& stop) const;
    // Closes and reports the error a delayed write may show only here.
    void close(const std::string& path);

private:
    int m_fd;
};

} // namespace corvasel
