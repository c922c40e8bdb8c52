#include "FolderEntries.h"

#include "conversion/rules/NaturalOrder.h"
#include "ReadingWatch.h"
#include "UnreadableFolder.h"
#include "base/TemporaryName.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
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

bool IsDotOrDotDot(const char* name) { return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')); }

} // namespace

FolderEntries::FolderEntries(int fd, const std::string& path, bool withFigures, std::function<bool()> stop)
    : m_fd(fd)
    , m_withFigures(withFigures)
    , m_stop(std::move(stop))
{
    struct stat folderStatus {};
    if (::fstat(fd, &folderStatus) != 0)
        throw UnreadableFolder(UnreadableFolder::Step::List, path, errno);
    m_device = folderStatus.st_dev;
    m_euid = ::geteuid();

    FolderStream folder(fd, path);
    for (;;) {
        stopWhenAsked();
        errno = 0;
        const struct dirent* dirEntry = ::readdir(folder.get());
        if (!dirEntry) {
            if (errno != 0)
                throw UnreadableFolder(UnreadableFolder::Step::List, path, errno);
            break;
        }
        // A page or listing on its way into place, of this run or another,
        // is never listed: it is gone or renamed a moment later.
        if (IsDotOrDotDot(dirEntry->d_name) || IsTemporaryName(dirEntry->d_name))
            continue;
        Entry entry;
        const std::size_t length = std::strlen(dirEntry->d_name);
        entry.nameOffset = keepName(dirEntry->d_name, length);
        entry.nameLength = static_cast<std::uint16_t>(length);
        entry.type = dirEntry->d_type;
        m_entries.push_back(entry);
    }
    // Each part writes the figures of its own entries.
    if (m_withFigures)
        m_figures.resize(m_entries.size());
}

void FolderEntries::Entries::push_back(const Entry& entry)
{
    if ((m_size & EntryMask) == 0) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(EntryMask + 1);
    }
    m_blocks.back().push_back(entry);
    ++m_size;
}

// With its NUL, for the calls.
std::uint32_t FolderEntries::keepName(const char* name, std::size_t length)
{
    if (m_names.empty() || m_names.back().size() + length + 1 > NameMask + 1) {
        m_names.emplace_back();
        if (m_names.size() > 1)
            m_names.back().reserve(NameMask + 1); // a large folder: whole blocks
    }
    std::string& block = m_names.back();
    const auto offset = static_cast<std::uint32_t>(((m_names.size() - 1) << NameShift) | block.size());
    block.append(name, length + 1);
    return offset;
}

void FolderEntries::Probe(int fd, const std::string& path)
{
    const FolderStream folder(fd, path);
    errno = 0;
    if (!::readdir(folder.get()) && errno != 0)
        throw UnreadableFolder(UnreadableFolder::Step::List, path, errno);
}

std::size_t FolderEntries::divide(std::size_t partSize)
{
    m_partSize = std::max<std::size_t>(partSize, 1);
    m_parts.assign(m_entries.empty() ? 1 : (m_entries.size() - 1) / m_partSize + 1, Part());
    return m_parts.size();
}

void FolderEntries::judgePart(std::size_t index)
{
    if (m_parts.empty())
        divide(m_entries.size());
    const std::size_t begin = index * m_partSize;
    const std::size_t end = std::min(m_entries.size(), begin + m_partSize);
    Part& part = m_parts[index];
    for (std::size_t i = begin; i < end; ++i) {
        stopWhenAsked();
        Entry& entry = m_entries[i];
        FolderIdentity identity;
        struct stat status {};
        judge(entry, identity, status);
        if (entry.kind == Kind::Subfolder)
            part.subfolders.push_back({std::string(nameView(static_cast<std::uint32_t>(i))), identity});
        if (entry.kind == Kind::Reported)
            part.leftOut.push_back({std::string(nameView(static_cast<std::uint32_t>(i))), entry.reported, entry.error, {}});
        if (entry.kind != Kind::File)
            continue;
        if (m_withFigures)
            m_figures[i] = {static_cast<std::uint64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec)};
        // Each file's sort key once, then plain comparisons of bytes.
        entry.keyOffset = static_cast<std::uint32_t>(part.keys.size());
        AppendNaturalSortKey(part.keys, nameView(static_cast<std::uint32_t>(i)));
        entry.keyLength = static_cast<std::uint16_t>(part.keys.size() - entry.keyOffset);
        part.files.push_back(static_cast<std::uint32_t>(i));
    }
    part.keys.shrink_to_fit();
    std::sort(part.files.begin(), part.files.end(), [this](std::uint32_t a, std::uint32_t b) { return listedBefore(a, b); });
}

// Each entry may cost a slow disk a long wait, so a stop is asked for each.
void FolderEntries::stopWhenAsked() const
{
    if (m_stop && m_stop())
        throw Stopped{};
}

std::string_view FolderEntries::keyOf(std::uint32_t index) const
{
    const Entry& entry = m_entries[index];
    return std::string_view(m_parts[index / m_partSize].keys).substr(entry.keyOffset, entry.keyLength);
}

bool FolderEntries::listedBefore(std::uint32_t a, std::uint32_t b) const
{
    if (const int order = keyOf(a).compare(keyOf(b)))
        return order < 0;
    return nameView(a) < nameView(b);
}

// The parts' files in one order: merged two runs at a time.
std::vector<std::uint32_t> FolderEntries::mergedFiles()
{
    std::vector<std::vector<std::uint32_t>> runs;
    for (Part& part : m_parts)
        runs.push_back(std::move(part.files));
    const auto before = [this](std::uint32_t a, std::uint32_t b) { return listedBefore(a, b); };
    while (runs.size() > 1) {
        std::vector<std::vector<std::uint32_t>> merged;
        for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
            std::vector<std::uint32_t> both(runs[r].size() + runs[r + 1].size());
            std::merge(runs[r].begin(), runs[r].end(), runs[r + 1].begin(), runs[r + 1].end(), both.begin(), before);
            merged.push_back(std::move(both));
        }
        if (runs.size() % 2 == 1)
            merged.push_back(std::move(runs.back()));
        runs = std::move(merged);
    }
    return runs.empty() ? std::vector<std::uint32_t>() : std::move(runs.front());
}

// Root may read any file; the owner's bits decide for the owner. For anyone
// else no read bit for the group (or, with an access list, its mask) and
// none for others means no read; otherwise the kernel decides (groups,
// access lists).
bool FolderEntries::mayRead(const char* name, const struct stat& status) const
{
    if (m_euid == 0)
        return true;
    if (status.st_uid == m_euid)
        return (status.st_mode & S_IRUSR) != 0;
    if ((status.st_mode & (S_IRGRP | S_IROTH)) == 0)
        return false;
    return ::faccessat(m_fd, name, R_OK, AT_EACCESS) == 0;
}

// 0 when the folder may be opened and listed, else why not.
int FolderEntries::folderOpenError(const char* name) const
{
    if (m_euid == 0 || ::faccessat(m_fd, name, R_OK | X_OK, AT_EACCESS) == 0)
        return 0;
    return errno;
}

void FolderEntries::report(Entry& entry, LeftOutEntry::Kind kind, int error)
{
    entry.kind = Kind::Reported;
    entry.reported = kind;
    entry.error = error;
}

// Whether the folder is the root of a mount, one of the same file system (a
// bind mount) included. Where the kernel cannot tell, the device rule alone
// keeps other file systems out.
bool FolderEntries::isMountPoint(const char* name) const
{
    struct statx status {};
    if (::statx(m_fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &status) != 0)
        return false;
    return (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

void FolderEntries::judgeFile(Entry& entry, const struct stat& status) const
{
    const char* name = nameOf(entry);
    entry.kind = Kind::File;
    entry.attributes = 0;
    if (name[0] == '.')
        entry.attributes |= Hidden;
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        entry.attributes |= ReadOnly;
    if (!S_ISREG(status.st_mode))
        entry.attributes |= System;
    if (!mayRead(name, status))
        entry.attributes |= Protected;
}

// status: the file's (a link's: its target's), as judged.
void FolderEntries::judge(Entry& entry, FolderIdentity& identity, struct stat& status) const
{
    const char* name = nameOf(entry);
    entry.kind = Kind::LeftOut;
    const bool hidden = name[0] == '.';
    if (::fstatat(m_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (!hidden)
            report(entry, LeftOutEntry::Kind::Vanished, errno); // gone since the folder was read
        return;
    }
    if (S_ISLNK(status.st_mode) || entry.type == DT_LNK) {
        // A link counts as its target; a linked folder is not listed at
        // all, which also keeps the walks out of loops. A broken link is a
        // file of its own kind, which a switch lets in under its own name,
        // with the link's own figures.
        const struct stat linkStatus = status;
        if (::fstatat(m_fd, name, &status, 0) != 0) {
            status = linkStatus;
            entry.kind = Kind::File;
            entry.attributes = static_cast<unsigned char>(Dangling | (hidden ? Hidden : 0));
            return;
        }
        if (S_ISDIR(status.st_mode))
            return;
        judgeFile(entry, status);
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        // Hidden folders, mount points and folders we cannot open stay out;
        // only the last are worth a word.
        if (hidden || status.st_dev != m_device || isMountPoint(name))
            return;
        if (const int error = folderOpenError(name)) {
            report(entry, LeftOutEntry::Kind::UnopenedFolder, error);
            return;
        }
        entry.kind = Kind::Subfolder;
        identity = FolderIdentity::Of(status);
        return;
    }
    judgeFile(entry, status);
}

DirectoryListing FolderEntries::finish()
{
    DirectoryListing listing;
    for (Part& part : m_parts) {
        for (Subfolder& folder : part.subfolders)
            listing.subfolders.push_back(std::move(folder));
        part.subfolders = {};
        for (LeftOutEntry& entry : part.leftOut)
            listing.leftOut.push_back(std::move(entry));
        part.leftOut = {};
    }
    std::sort(listing.subfolders.begin(), listing.subfolders.end(),
              [](const Subfolder& a, const Subfolder& b) { return NaturalLess(a.name, b.name); });
    std::sort(listing.leftOut.begin(), listing.leftOut.end(),
              [](const LeftOutEntry& a, const LeftOutEntry& b) { return NaturalLess(a.name, b.name); });

    std::vector<std::uint32_t> files = mergedFiles();
    m_parts = {}; // the keys are no longer needed

    listing.files.reserve(files.size());
    if (m_withFigures)
        listing.figures.reserve(files.size());
    for (const std::uint32_t index : files) {
        if (m_withFigures)
            listing.figures.push_back(m_figures[index]);
        const Entry& entry = m_entries[index];
        FileEntry file;
        file.nameOffset = entry.nameOffset;
        file.nameLength = entry.nameLength;
        file.hidden = (entry.attributes & Hidden) != 0;
        file.readOnly = (entry.attributes & ReadOnly) != 0;
        file.system = (entry.attributes & System) != 0;
        file.protectedFile = (entry.attributes & Protected) != 0;
        file.danglingLink = (entry.attributes & Dangling) != 0;
        listing.files.push_back(file);
    }
    if (!m_names.empty())
        m_names.back().shrink_to_fit();
    listing.nameBlocks = std::move(m_names);
    m_names.clear();
    m_figures = {};
    return listing;
}

} // namespace corvasel
