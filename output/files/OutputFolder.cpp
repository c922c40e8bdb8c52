#include "OutputFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace corvasel {

OutputFolder::OutputFolder(std::string path, StopCheck stop)
    : m_path(std::move(path))
    , m_stop(std::move(stop))
{
    const char* const folder = m_path.empty() ? "." : m_path.c_str();
    m_folder = FileHandle(RetryInterrupted(m_stop, [&] { return ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (!m_folder.isOpen() && errno == EACCES) {
        // A folder one may write but not list: still usable, only not syncable.
        m_folder = FileHandle(::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC));
        m_canSync = false;
    }
    if (!m_folder.isOpen())
        FailWith(errno, "cannot open folder " + m_path);
}

void OutputFolder::refuseFolderAt(std::string_view name) const
{
    const std::string entry(name);
    struct stat status {};
    if (::fstatat(fd(), entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode))
        FailWith(EISDIR, "cannot create " + pathOf(name));
}

void OutputFolder::sync() const
{
    if (!m_canSync)
        return;
    // Some file systems cannot sync a folder at all; that is no failure.
    if (RetryInterrupted(m_stop, [&] { return ::fsync(fd()); }) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        FailWith(errno, "cannot write folder " + m_path);
}

} // namespace corvasel
