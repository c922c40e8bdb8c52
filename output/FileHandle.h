#pragma once

#include <string>
#include <string_view>

namespace corvasel {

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

    // Writes every byte, resuming after partial writes; throws std::system_error.
    void writeAll(std::string_view bytes, const std::string& path) const;
    // Closes and reports the error a delayed write may show only here.
    void close(const std::string& path);

private:
    int m_fd;
};

} // namespace corvasel
