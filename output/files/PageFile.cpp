#include "PageFile.h"

#include "OutputFolder.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace corvasel {

PageFile::PageFile(const OutputFolder& folder, std::string name, ReplacementFile::WithoutUnnamedFile withoutUnnamed)
    : m_folder(folder)
    , m_name(std::move(name))
    , m_file(folder, m_name, withoutUnnamed)
{
    lookAtEarlierPage();
}

PageFile::~PageFile()
{
    if (!m_committed && m_placeholder)
        removeOwnPlaceholder();
}

void PageFile::lookAtEarlierPage()
{
    // Another run may make its placeholder between the look and ours: then
    // that is the earlier page.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat status {};
        if (::fstatat(m_folder.fd(), m_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(status.st_mode))
                FailWith(EISDIR, "cannot create " + m_folder.pathOf(m_name));
            // A link (dangling or not) or a special file is no earlier page:
            // it is replaced, and the page gets the default mode.
            if (S_ISREG(status.st_mode))
                m_file.keepAttributesOf(status);
            return;
        }
        if (errno != ENOENT)
            FailWith(errno, "cannot create " + m_folder.pathOf(m_name));
        if (makePlaceholder())
            return;
    }
}

bool PageFile::makePlaceholder()
{
    // O_EXCL creates a new file or nothing: it never follows a link that
    // appeared meanwhile, nor opens a pipe.
    FileHandle placeholder(RetryInterrupted(
        m_folder.stopCheck(), [&] { return ::openat(m_folder.fd(), m_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); }));
    if (!placeholder.isOpen()) {
        if (errno == EEXIST)
            return false;
        FailWith(errno, "cannot create " + m_folder.pathOf(m_name));
    }
    struct stat status {};
    if (::fstat(placeholder.get(), &status) != 0)
        FailWith(errno, "cannot create " + m_folder.pathOf(m_name));
    // Closed unchecked: nothing was written, and a failure here must not leave it behind.
    m_placeholder = Identity{status.st_dev, status.st_ino};
    return true;
}

bool PageFile::isOwnPlaceholder(const char* name) const
{
    struct stat status {};
    return ::fstatat(m_folder.fd(), name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) && status.st_dev == m_placeholder->device
        && status.st_ino == m_placeholder->inode && status.st_size == 0;
}

void PageFile::removeOwnPlaceholder() const noexcept
{
    const int folder = m_folder.fd();
    if (!isOwnPlaceholder(m_name.c_str()))
        return;
    // Another run may put its page in place between that look and the
    // removal. So the placeholder is first moved aside and looked at there;
    // what turns out to be another run's page gets its name back.
    const std::string aside = TemporaryName();
    if (::renameat2(folder, m_name.c_str(), folder, aside.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EINVAL || errno == ENOSYS) // no such rename here: remove it at once
            ::unlinkat(folder, m_name.c_str(), 0);
        return;
    }
    if (isOwnPlaceholder(aside.c_str())) {
        ::unlinkat(folder, aside.c_str(), 0);
        return;
    }
    if (::renameat2(folder, aside.c_str(), folder, m_name.c_str(), RENAME_NOREPLACE) != 0 && errno == EEXIST)
        ::unlinkat(folder, aside.c_str(), 0); // older than the page now at the name: the later one wins
}

void PageFile::commit(std::string_view bytes)
{
    append(bytes);
    commit();
}

void PageFile::commit()
{
    m_file.commit();
    m_committed = true;
    // The page is in place: a folder that cannot be synced now is no reason
    // to report the run as failed.
    try {
        m_folder.sync();
    } catch (const std::system_error&) {
    }
}

} // namespace corvasel
