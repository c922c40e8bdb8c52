#pragma once

#include "DirectoryListing.h"

#include <cstddef>
#include <string>
#include <vector>

namespace corvasel {

// The folders from a walk's top folder down to the one it stands in, held
// open. Each folder below the top is opened relative to its parent and never
// through a link, and must be the very folder the parent's listing showed
// (same device and inode): a folder swapped for a link or a mount after it
// was listed is refused, not followed. No path is handed to the kernel whole,
// so depth sets no limit. At most MaxOpen descriptors stay open; a folder
// whose descriptor was let go is reopened on the way back up and checked
// again, and one that is no longer there is lost: its remaining subfolders
// are left out.
class FolderChain {
public:
    static constexpr std::size_t MaxOpen = 64;

    FolderChain() = default;
    ~FolderChain() { clear(); }
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

    bool empty() const { return m_links.empty(); }
    void clear();

    // Opens the top folder by its path. Links in that path are followed: it
    // names the folder the user chose. Throws UnreadableFolder.
    void start(const std::string& path);

    const std::string& topPath() const { return m_links.front().path; }
    const std::string& endPath() const { return m_links.back().path; }
    int endDescriptor() const { return m_links.back().fd; }
    const FolderIdentity& endIdentity() const { return m_links.back().identity; }
    // Whether the tree's file system keeps a folder's inode number (see
    // KeepsInodeNumbers).
    bool stableInodes() const { return m_stableInodes; }

    // Whether path is the top folder or lies below it.
    bool reaches(const std::string& path) const;
    // Goes back up to the deepest folder of the chain that is path or holds it.
    void backUpTo(const std::string& path);
    // Goes down into a subfolder of the end, as its listing showed it.
    // Throws UnreadableFolder; the chain then stays as it was.
    void descend(const Subfolder& listed);

private:
    struct Link {
        std::string path;
        FolderIdentity identity;
        int fd = -1;       // -1 when let go (beyond MaxOpen) or lost
        bool lost = false; // moved away while the walk was below it
    };

    void pop();
    int reopen(std::size_t index) const;
    void letGoOfTheShallowest();

    std::vector<Link> m_links;
    std::size_t m_open = 0;
    bool m_stableInodes = true;
};

// Opens a folder by its path, following links, however long the path.
// Throws UnreadableFolder.
int OpenFolderByPath(const std::string& path);

// Opens the folder name in the open folder parent (never through a link when
// flags has O_NOFOLLOW), again after a signal. -1 and errno when it fails.
int OpenFolderAt(int parent, const char* name, int flags);

// The identity of an open folder; false and errno when it cannot be read.
bool IdentityOf(int fd, FolderIdentity& identity);

// Whether the file system of the open folder fd promises that a folder keeps
// its inode number. FUSE does not: a FUSE file system may number a folder
// anew each time it is looked up.
bool KeepsInodeNumbers(int fd);

// Whether the folder opened is the one that was listed: the same device and
// inode; where inode numbers are not kept, the same device (the walk opens
// each folder from its parent by name and never through a link, so it stays
// inside the tree all the same).
bool IsListedFolder(const FolderIdentity& opened, const FolderIdentity& listed, bool stableInodes);

} // namespace corvasel
