#include "DirectoryReader.h"

#include "NaturalOrder.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace corvasel {

namespace {

// Owns an open folder stream.
class FolderStream {
public:
    explicit FolderStream(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            throw std::system_error(errno, std::generic_category(), "cannot open folder " + path);
        m_dir = ::fdopendir(fd);
        if (!m_dir) {
            const int error = errno;
            ::close(fd);
            throw std::system_error(error, std::generic_category(), "cannot open folder " + path);
        }
    }
    ~FolderStream() { ::closedir(m_dir); }
    FolderStream(const FolderStream&) = delete;
    FolderStream& operator=(const FolderStream&) = delete;

    int fd() const { return ::dirfd(m_dir); }
    DIR* get() const { return m_dir; }

private:
    DIR* m_dir = nullptr;
};

// What every entry of one folder is judged against.
struct FolderContext {
    int fd;
    dev_t device;
    uid_t euid;
};

bool IsDotOrDotDot(const char* name) { return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')); }

// Root may read any file; the owner's bits decide for the owner; for everyone
// else the kernel decides (groups, access lists).
bool MayRead(const FolderContext& folder, const char* name, const struct stat& status)
{
    if (folder.euid == 0)
        return true;
    if (status.st_uid == folder.euid)
        return (status.st_mode & S_IRUSR) != 0;
    return ::faccessat(folder.fd, name, R_OK, AT_EACCESS) == 0;
}

bool MayOpenFolder(const FolderContext& folder, const char* name)
{
    return folder.euid == 0 || ::faccessat(folder.fd, name, R_OK | X_OK, AT_EACCESS) == 0;
}

void AddFile(DirectoryListing& listing, const FolderContext& folder, const char* name, const struct stat& status)
{
    FileEntry entry;
    const std::string_view text(name);
    entry.nameOffset = static_cast<std::uint32_t>(listing.fileNames.size());
    entry.nameLength = static_cast<std::uint32_t>(text.size());
    listing.fileNames += text;
    entry.hidden = name[0] == '.';
    entry.readOnly = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    entry.system = !S_ISREG(status.st_mode);
    entry.protectedFile = !MayRead(folder, name, status);
    listing.files.push_back(entry);
}

void AddEntry(DirectoryListing& listing, const FolderContext& folder, const struct dirent& dirEntry)
{
    const char* name = dirEntry.d_name;
    struct stat status {};
    const bool isLink = dirEntry.d_type == DT_LNK;
    if (::fstatat(folder.fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return; // vanished since the folder was read
    if (S_ISLNK(status.st_mode) || isLink) {
        // A link counts as its target; a broken link and a linked folder are
        // not listed at all, which also keeps the walks out of loops.
        if (::fstatat(folder.fd, name, &status, 0) != 0 || S_ISDIR(status.st_mode))
            return;
        AddFile(listing, folder, name, status);
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        // Hidden folders, other file systems and folders we cannot open stay out.
        if (name[0] != '.' && status.st_dev == folder.device && MayOpenFolder(folder, name))
            listing.subfolders.emplace_back(name);
        return;
    }
    AddFile(listing, folder, name, status);
}

} // namespace

DirectoryListing ReadDirectoryListing(const std::string& path)
{
    FolderStream folder(path);
    struct stat folderStatus {};
    if (::fstat(folder.fd(), &folderStatus) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot read folder " + path);

    DirectoryListing listing;
    const FolderContext context{folder.fd(), folderStatus.st_dev, ::geteuid()};
    for (;;) {
        errno = 0;
        const struct dirent* dirEntry = ::readdir(folder.get());
        if (!dirEntry) {
            if (errno != 0)
                throw std::system_error(errno, std::generic_category(), "cannot read folder " + path);
            break;
        }
        if (!IsDotOrDotDot(dirEntry->d_name))
            AddEntry(listing, context, *dirEntry);
    }

    std::sort(listing.subfolders.begin(), listing.subfolders.end(), [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    std::sort(listing.files.begin(), listing.files.end(),
              [&listing](const FileEntry& a, const FileEntry& b) { return NaturalLess(listing.nameOf(a), listing.nameOf(b)); });
    return listing;
}

ListingPtr DirectoryReader::read(const std::string& path)
{
    if (!inSnapshot())
        return std::make_shared<const DirectoryListing>(ReadDirectoryListing(path));
    if (const auto found = m_snapshot.find(path); found != m_snapshot.end())
        return found->second;
    auto listing = std::make_shared<const DirectoryListing>(ReadDirectoryListing(path));
    m_snapshot.emplace(path, listing);
    return listing;
}

void DirectoryReader::beginSnapshot() { ++m_snapshotDepth; }

void DirectoryReader::endSnapshot()
{
    if (m_snapshotDepth > 0 && --m_snapshotDepth == 0)
        m_snapshot.clear();
}

} // namespace corvasel
