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

} // namespace

PageFile::PageFile(std::string pagePath)
    : m_pagePath(std::move(pagePath))
{
    // A folder of that name can never become the page; say so before the walks.
    struct stat status {};
    if (::stat(m_pagePath.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        throw std::system_error(EISDIR, std::generic_category(), "cannot create " + m_pagePath);

    // A short hidden name beside the page, created exclusively, with the
    // permissions a new page would get.
    const std::string folder = FolderOf(m_pagePath);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = folder + ".corvasel-" + RandomSuffix() + ".tmp";
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_file = FileHandle(fd);
            m_tempPath = std::move(candidate);
            return;
        }
        if (errno != EEXIST)
            throw std::system_error(errno, std::generic_category(), "cannot create " + m_pagePath);
    }
    throw std::system_error(EEXIST, std::generic_category(), "cannot create " + m_pagePath);
}

PageFile::~PageFile()
{
    if (!m_committed)
        discard();
}

void PageFile::commit(std::string_view bytes)
{
    m_file.writeAll(bytes, m_pagePath);
    m_file.close(m_pagePath);
    if (std::rename(m_tempPath.c_str(), m_pagePath.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot replace " + m_pagePath);
    m_committed = true;
}

void PageFile::discard() noexcept
{
    m_file = FileHandle();
    if (!m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
}

} // namespace corvasel
