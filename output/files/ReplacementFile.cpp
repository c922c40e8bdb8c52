#include "ReplacementFile.h"

#include "OutputFolder.h"

#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace corvasel {

namespace {

constexpr int NameAttempts = 100;

// What a file system says when it keeps no modes or owners at all.
bool KeepsNoModes(int error) { return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS; }

} // namespace

ReplacementFile::ReplacementFile(const OutputFolder& folder, std::string name, WithoutUnnamedFile withoutUnnamed)
    : m_folder(folder)
    , m_name(std::move(name))
    , m_withoutUnnamed(withoutUnnamed)
{
    openUnnamed();
}

ReplacementFile::~ReplacementFile()
{
    if (!m_committed)
        removeTemporary();
}

std::string ReplacementFile::path() const { return m_folder.pathOf(m_name); }

void ReplacementFile::keepAttributesOf(const struct stat& earlier)
{
    m_mode = earlier.st_mode & 0777;
    if (::geteuid() == 0) {
        m_owner = earlier.st_uid;
        m_group = earlier.st_gid;
    }
}

std::optional<KeptAttributes> ReplacementFile::keptAttributes() const
{
    if (!m_mode)
        return std::nullopt;
    return KeptAttributes{*m_mode, m_owner, m_group};
}

void ReplacementFile::openUnnamed()
{
    // Unnamed files get 0666 less the umask, as a new file would.
    const int fd = RetryInterrupted(m_folder.stopCheck(), [&] { return ::openat(m_folder.fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666); });
    if (fd >= 0) {
        m_file = FileHandle(fd);
        m_unnamed = true;
        return;
    }
    // The file systems without unnamed files (vfat, exFAT, NFS, CIFS) say so
    // in one of these ways; commit() makes a named file there instead.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
        return;
    FailWith(errno, "cannot create " + path());
}

bool ReplacementFile::nameUnnamed()
{
    // Linking the descriptor itself needs CAP_DAC_READ_SEARCH; the link
    // through /proc needs /proc, which a chroot may lack.
    const std::string proc = "/proc/self/fd/" + std::to_string(m_file.get());
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const std::string name = TemporaryName();
        int result = ::linkat(m_file.get(), "", m_folder.fd(), name.c_str(), AT_EMPTY_PATH);
        if (result != 0 && errno != EEXIST)
            result = ::linkat(AT_FDCWD, proc.c_str(), m_folder.fd(), name.c_str(), AT_SYMLINK_FOLLOW);
        if (result == 0) {
            m_temporaryName = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void ReplacementFile::createNamed()
{
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const std::string name = TemporaryName();
        const int fd = RetryInterrupted(
            m_folder.stopCheck(), [&] { return ::openat(m_folder.fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); });
        if (fd >= 0) {
            m_file = FileHandle(fd);
            m_temporaryName = name;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    FailWith(errno, "cannot create " + path());
}

void ReplacementFile::writeContent(std::string_view bytes)
{
    m_file.writeAll(bytes, path(), m_folder.stopCheck());
    applyAttributes();
    m_file.sync(path(), m_folder.stopCheck());
}

void ReplacementFile::applyAttributes()
{
    int ownerError = 0;
    if (m_owner || m_group) {
        // Owner and group are kept where the file system lets root give them
        // (not on vfat, not through NFS root squashing).
        if (::fchown(m_file.get(), m_owner.value_or(static_cast<uid_t>(-1)), m_group.value_or(static_cast<gid_t>(-1))) != 0)
            ownerError = errno;
    }
    int modeError = 0;
    if (m_mode && ::fchmod(m_file.get(), *m_mode) != 0) {
        modeError = errno;
        if (!KeepsNoModes(modeError))
            FailWith(modeError, "cannot set the permissions of " + path());
    }
    if (!KeepsNoModes(ownerError))
        ownerError = 0; // as before: an owner is only kept where it can be
    if (modeError == 0 && ownerError == 0)
        return;
    const char* what = modeError == 0 ? "the owner" : ownerError == 0 ? "the permissions" : "the permissions and owner";
    m_attributesNotKept = std::string(what) + " of " + path()
        + " could not be kept: " + std::error_code(modeError != 0 ? modeError : ownerError, std::generic_category()).message();
}

void ReplacementFile::append(std::string_view bytes)
{
    try {
        if (m_unnamed) {
            m_file.writeAll(bytes, path(), m_folder.stopCheck());
            m_backgroundSync.written(m_file.get(), bytes.size());
        } else if (m_withoutUnnamed == WithoutUnnamedFile::NameAtFirstPiece) {
            if (!m_file.isOpen())
                createNamed();
            m_file.writeAll(bytes, path(), m_folder.stopCheck());
            m_backgroundSync.written(m_file.get(), bytes.size());
        } else {
            m_held.append(bytes);
        }
    } catch (...) {
        discard();
        throw;
    }
}

void ReplacementFile::commit(std::string_view bytes)
{
    append(bytes);
    commit();
}

void ReplacementFile::commit()
{
    try {
        writeAndRename();
    } catch (...) {
        discard();
        throw;
    }
    m_committed = true;
}

// A failed write leaves no trace, however long the object lives on.
void ReplacementFile::discard() noexcept
{
    m_backgroundSync.finish();
    m_file = FileHandle();
    removeTemporary();
}

void ReplacementFile::writeAndRename()
{
    finishBackgroundSync();
    if (m_unnamed) {
        applyAttributes();
        m_file.sync(path(), m_folder.stopCheck());
        if (!nameUnnamed())
            copyUnnamedIntoNamed();
    } else {
        if (!m_file.isOpen())
            createNamed();
        writeContent(m_held);
        m_held.clear();
        m_held.shrink_to_fit();
    }
    m_file.close(path());
    if (m_folder.stopRequested())
        throw Stopped{};
    renameIntoPlace();
}

void ReplacementFile::finishBackgroundSync()
{
    if (const int error = m_backgroundSync.finish(); error != 0)
        FailWith(error, "cannot write " + path());
}

// The unnamed file could not be given a name (no /proc, no right to link a
// descriptor): its content goes into a named one instead.
void ReplacementFile::copyUnnamedIntoNamed()
{
    FileHandle unnamed = std::move(m_file);
    m_unnamed = false;
    createNamed();
    std::string block(1 << 20, '\0');
    for (off_t offset = 0;;) {
        const ssize_t n = RetryInterrupted(m_folder.stopCheck(), [&] { return ::pread(unnamed.get(), block.data(), block.size(), offset); });
        if (n < 0)
            FailWith(errno, "cannot write " + path());
        if (n == 0)
            break;
        m_file.writeAll(std::string_view(block.data(), static_cast<std::size_t>(n)), path(), m_folder.stopCheck());
        offset += n;
    }
    applyAttributes();
    m_file.sync(path(), m_folder.stopCheck());
}

void ReplacementFile::renameIntoPlace()
{
    const StopCheck& stop = m_folder.stopCheck();
    if (RetryInterrupted(stop, [&] { return ::renameat(m_folder.fd(), m_temporaryName.c_str(), m_folder.fd(), m_name.c_str()); }) != 0)
        FailWith(errno, "cannot replace " + path());
    m_temporaryName.clear();
}

void ReplacementFile::removeTemporary() noexcept
{
    if (!m_temporaryName.empty())
        ::unlinkat(m_folder.fd(), m_temporaryName.c_str(), 0);
    m_temporaryName.clear();
}

} // namespace corvasel
