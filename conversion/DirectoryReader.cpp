#include "DirectoryReader.h"

#include "NaturalOrder.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace corvasel {

namespace {

// Owns a stream over its own descriptor of an open folder, so that closing
// the stream leaves the folder's descriptor open.
class FolderStream {
public:
    FolderStream(int folder, const std::string& path)
    {
        const int fd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            throw UnreadableFolder(UnreadableFolder::Step::List, path, errno);
        m_dir = ::fdopendir(fd);
        if (!m_dir) {
            const int error = errno;
            ::close(fd);
            throw UnreadableFolder(UnreadableFolder::Step::List, path, error);
        }
        ::rewinddir(m_dir); // the copy shares the offset of the original
    }
    ~FolderStream() { ::closedir(m_dir); }
    FolderStream(const FolderStream&) = delete;
    FolderStream& operator=(const FolderStream&) = delete;

    DIR* get() const { return m_dir; }

private:
    DIR* m_dir = nullptr;
};

// Owns a descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor() { ::close(m_fd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// What every entry of one folder is judged against.
struct FolderContext {
    int fd;
    dev_t device;
    uid_t euid;
    bool withFigures;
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

// Whether the folder is the root of a mount, one of the same file system (a
// bind mount) included. Where the kernel cannot tell, the device rule alone
// keeps other file systems out.
bool IsMountPoint(const FolderContext& folder, const char* name)
{
    struct statx status {};
    if (::statx(folder.fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &status) != 0)
        return false;
    return (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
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
    if (folder.withFigures)
        listing.figures.push_back({static_cast<std::uint64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec)});
}

// Files in natural order; their figures, where there are any, keep step.
void SortFiles(DirectoryListing& listing)
{
    const auto before = [&listing](const FileEntry& a, const FileEntry& b) { return NaturalLess(listing.nameOf(a), listing.nameOf(b)); };
    if (listing.figures.empty()) {
        std::sort(listing.files.begin(), listing.files.end(), before);
        return;
    }
    std::vector<std::size_t> order(listing.files.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return before(listing.files[a], listing.files[b]); });
    std::vector<FileEntry> files;
    std::vector<FileFigures> figures;
    files.reserve(order.size());
    figures.reserve(order.size());
    for (const std::size_t i : order) {
        files.push_back(listing.files[i]);
        figures.push_back(listing.figures[i]);
    }
    listing.files = std::move(files);
    listing.figures = std::move(figures);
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
        // Hidden folders, mount points and folders we cannot open stay out.
        if (name[0] != '.' && status.st_dev == folder.device && MayOpenFolder(folder, name) && !IsMountPoint(folder, name))
            listing.subfolders.push_back({name, {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)}});
        return;
    }
    AddFile(listing, folder, name, status);
}

std::string ParentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The folder one step from `from` towards `to`, which lies below it.
std::string NextStep(const std::string& from, const std::string& to)
{
    const std::size_t start = from == "/" ? 1 : from.size() + 1;
    const std::size_t end = to.find('/', start);
    return to.substr(0, end);
}

} // namespace

DirectoryListing ListOpenFolder(int fd, const std::string& path, bool withFigures)
{
    struct stat folderStatus {};
    if (::fstat(fd, &folderStatus) != 0)
        throw UnreadableFolder(UnreadableFolder::Step::List, path, errno);
    FolderStream folder(fd, path);

    DirectoryListing listing;
    const FolderContext context{fd, folderStatus.st_dev, ::geteuid(), withFigures};
    for (;;) {
        errno = 0;
        const struct dirent* dirEntry = ::readdir(folder.get());
        if (!dirEntry) {
            if (errno != 0)
                throw UnreadableFolder(UnreadableFolder::Step::List, path, errno);
            break;
        }
        if (!IsDotOrDotDot(dirEntry->d_name))
            AddEntry(listing, context, *dirEntry);
    }

    std::sort(listing.subfolders.begin(), listing.subfolders.end(),
              [](const Subfolder& a, const Subfolder& b) { return NaturalLess(a.name, b.name); });
    SortFiles(listing);
    return listing;
}

DirectoryListing ReadDirectoryListing(const std::string& path, bool withFigures)
{
    const Descriptor folder(OpenFolderByPath(path));
    return ListOpenFolder(folder.get(), path, withFigures);
}

ListingPtr DirectoryReader::read(const std::string& path)
{
    if (!inSnapshot())
        return std::make_shared<const DirectoryListing>(ReadDirectoryListing(path, m_withFigures));
    return readInSnapshot(path);
}

ListingPtr DirectoryReader::readInSnapshot(const std::string& path)
{
    const bool newTree = std::exchange(m_newTree, false);
    if (const auto found = m_snapshot.find(path); found != m_snapshot.end()) {
        if (found->second.failure)
            throw *found->second.failure;
        return found->second.listing;
    }
    try {
        ListingPtr listing;
        if (m_chain.empty() || newTree) {
            // A top folder of the run. The folders read so far stay read.
            m_chain.clear();
            m_chain.start(path);
            listing = std::make_shared<const DirectoryListing>(ListOpenFolder(m_chain.endDescriptor(), path, m_withFigures));
        } else if (!m_chain.reaches(path)) {
            // Outside the tree being walked: by path, as outside a snapshot.
            listing = std::make_shared<const DirectoryListing>(ReadDirectoryListing(path, m_withFigures));
        } else {
            listing = readFromTheChain(path);
        }
        m_snapshot.emplace(path, Remembered{listing, std::nullopt});
        return listing;
    } catch (const UnreadableFolder& error) {
        m_snapshot.emplace(path, Remembered{nullptr, error});
        throw;
    }
}

ListingPtr DirectoryReader::readFromTheChain(const std::string& path)
{
    if (path != m_chain.topPath()) {
        const std::string parent = ParentOf(path);
        const ListingPtr parentListing = readInSnapshot(parent);
        bringChainTo(parent);
        const Subfolder* listed = parentListing->subfolder(LeafOf(path));
        if (!listed)
            throw UnreadableFolder(UnreadableFolder::Step::Open, path, ENOENT, "not listed in its parent folder");
        m_chain.descend(*listed);
    } else {
        m_chain.backUpTo(path);
    }
    return std::make_shared<const DirectoryListing>(ListOpenFolder(m_chain.endDescriptor(), path, m_withFigures));
}

// Makes a folder that was read in this snapshot the chain's end again.
void DirectoryReader::bringChainTo(const std::string& folder)
{
    m_chain.backUpTo(folder);
    while (m_chain.endPath() != folder) {
        const std::string next = NextStep(m_chain.endPath(), folder);
        const ListingPtr listing = readInSnapshot(m_chain.endPath());
        const Subfolder* listed = listing->subfolder(LeafOf(next));
        if (!listed)
            throw UnreadableFolder(UnreadableFolder::Step::Open, next, ENOENT, "not listed in its parent folder");
        m_chain.descend(*listed);
    }
}

void DirectoryReader::beginSnapshot() { ++m_snapshotDepth; }

void DirectoryReader::endSnapshot()
{
    if (m_snapshotDepth > 0 && --m_snapshotDepth == 0) {
        m_newTree = false;
        m_snapshot.clear();
        m_chain.clear();
    }
}

} // namespace corvasel
