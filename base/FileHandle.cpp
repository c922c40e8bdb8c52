/*
 * Gives a descriptor one owner and turns failed writes, syncs and closes into exceptions that
 * carry the path; interrupted writes and syncs are repeated or end in Stopped.
 */
#include "FileHandle.h"

#include <system_error>
#include <unistd.h>

namespace corvasel {

void FailWith(int error, const std::string& what) { throw std::system_error(error, std::generic_category(), what); }

FileHandle::~FileHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this check, moving a handle onto itself would close its descriptor and leave -1.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void FileHandle::writeAll(std::string_view bytes, const std::string& path, const StopCheck& stop) const
{
    while (!bytes.empty()) {
        const ssize_t n = RetryInterrupted(stop, [&] { return ::write(m_fd, bytes.data(), bytes.size()); });
        if (n < 0)
            FailWith(errno, "cannot write " + path);
        // A write may take only part: if 4 of 10 bytes went out, the next turn starts at the
        // fifth.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void FileHandle::sync(const std::string& path, const StopCheck& stop) const
{
    if (RetryInterrupted(stop, [&] { return ::fsync(m_fd); }) != 0)
        FailWith(errno, "cannot write " + path);
}

void FileHandle::close(const std::string& path)
{
    const int fd = m_fd;
    // Given up before the call, so that the destructor does not close the same number again when
    // FailWith throws.
    m_fd = -1;
    // Linux releases the descriptor even when close reports EINTR: never again.
    if (::close(fd) != 0 && errno != EINTR)
        FailWith(errno, "cannot write " + path);
}

} // namespace corvasel
