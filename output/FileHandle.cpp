/*
 * Keeps one descriptor with one owner: a negative value marks a handle that owns nothing, and
 * moving or closing leaves that mark behind.
 */
#include "FileHandle.h"

#include <system_error>
#include <unistd.h>

namespace corvasel {

FileHandle::~FileHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this test, assigning a handle to itself would close the descriptor it is meant to
    // keep.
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
            throw std::system_error(errno, std::generic_category(), "cannot write " + path);
        // write may take fewer bytes than asked, so the loop goes on from the first byte not
        // taken.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void FileHandle::sync(const std::string& path, const StopCheck& stop) const
{
    if (RetryInterrupted(stop, [&] { return ::fsync(m_fd); }) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot write " + path);
}

void FileHandle::close(const std::string& path)
{
    const int fd = m_fd;
    // Given up before the call, so that the destructor does not close the number again if this
    // throws.
    m_fd = -1;
    // Linux releases the descriptor even when close reports EINTR: never again.
    if (::close(fd) != 0 && errno != EINTR)
        throw std::system_error(errno, std::generic_category(), "cannot write " + path);
}

} // namespace corvasel
