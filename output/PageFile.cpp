#include "PageFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace corvasel {

namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string RandomSuffix()
{
    static std::mt19937_64 generator{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 10; ++i)
        suffix += letters[generator() % (sizeof letters - 1)];
    return suffix;
}

[[noreturn]] void Fail(int error, const std::string& what) { throw std::system_error(error, std::generic_category(), what); }

// A short hidden name beside the page, created exclusively. Gives -1 and
// leaves errno when the folder refuses it.
int CreateNamed(const std::string& folder, std::string& path, int fdToLink)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + ".corvasel-" + RandomSuffix() + ".tmp";
        int result;
        if (fdToLink >= 0) {
            const std::string proc = "/proc/self/fd/" + std::to_string(fdToLink);
            result = ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
        } else {
            result = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        }
        if (result >= 0 || errno != EEXIST)
            return result;
    }
    return -1;
}

} // namespace

PageFile::PageFile(std::string pagePath)
    : m_pagePath(std::move(pagePath))
{
    // A folder of that name can never become the page; say so before the walks.
    struct stat status {};
    const bool pageExists = ::stat(m_pagePath.c_str(), &status) == 0;
    if (pageExists && S_ISDIR(status.st_mode))
        Fail(EISDIR, "cannot create " + m_pagePath);

    openTemporary(FolderOf(m_pagePath));

    if (!pageExists) {
        const int fd = ::open(m_pagePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int error = errno;
            discard();
            Fail(error, "cannot create " + m_pagePath);
        }
        ::close(fd);
        m_madePlaceholder = true;
    }
}

void PageFile::openTemporary(const std::string& folder)
{
    // The kernel's nameless temporary file, where the file system has one;
    // it gets the permissions a new page would get (0666 less the umask).
    const int unnamed = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed >= 0) {
        m_file = FileHandle(unnamed);
        m_unnamed = true;
        return;
    }
    const int named = CreateNamed(folder, m_namedTemporary, -1);
    if (named < 0) {
        const int error = errno;
        m_namedTemporary.clear();
        Fail(error, "cannot create " + m_pagePath);
    }
    m_file = FileHandle(named);
}

PageFile::~PageFile()
{
    if (!m_committed)
        discard();
}

std::string PageFile::nameTemporary()
{
    if (!m_unnamed)
        return m_namedTemporary;
    if (CreateNamed(FolderOf(m_pagePath), m_namedTemporary, m_file.get()) < 0) {
        const int error = errno;
        m_namedTemporary.clear();
        Fail(error, "cannot create " + m_pagePath);
    }
    return m_namedTemporary;
}

void PageFile::commit(std::string_view bytes)
{
    m_file.writeAll(bytes, m_pagePath);
    const std::string temporary = nameTemporary();
    m_file.close(m_pagePath);
    if (std::rename(temporary.c_str(), m_pagePath.c_str()) != 0)
        Fail(errno, "cannot replace " + m_pagePath);
    m_committed = true;
}

void PageFile::discard() noexcept
{
    m_file = FileHandle();
    if (!m_namedTemporary.empty())
        ::unlink(m_namedTemporary.c_str());
    if (m_madePlaceholder)
        ::unlink(m_pagePath.c_str());
}

} // namespace corvasel
