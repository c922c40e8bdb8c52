/*
 * Keeps the way from a top folder to the current one as a stack of links, each with its path, its
 * identity and, while open, its descriptor. start puts the top on the stack, descend adds a
 * checked subfolder and backUpTo removes links through pop. When too many descriptors are open,
 * letGoOfTheShallowest closes one, and pop has reopen bring it back once that folder is about to
 * become the end again. m_open must follow every descriptor opened or closed in m_links.
 */
#include "FolderChain.h"

#include "UnreadableFolder.h"
#include "conversion/rules/FolderPaths.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace corvasel {

namespace {

// Longest piece of a path handed to the kernel at once, well below PATH_MAX.
constexpr std::size_t PathPiece = 2048;

const char* const ReplacedByALink = "replaced by a link after it was listed";
const char* const NoLongerAFolder = "no longer a folder";
const char* const ReplacedByAnother = "replaced by another folder or a mount after it was listed";
const char* const MovedDuringTheWalk = "its parent folder was moved during the walk";

// Why a listed folder opens as no folder: O_NOFOLLOW with O_DIRECTORY
// refuses a link as it refuses a file.
const char* WhatItIsNow(int folder, const std::string& name)
{
    // Only chooses the wording of a message: the name is looked up again after the open failed,
    // and anything but a link, even a name now gone, gives the general text.
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
        return ReplacedByALink;
    return NoLongerAFolder;
}

} // namespace

int OpenFolderAt(int parent, const char* name, int flags)
{
    int fd;
    do
        fd = ::openat(parent, name, flags | O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool KeepsInodeNumbers(int fd)
{
    constexpr decltype(statfs::f_type) FuseMagic = 0x65735546;
    struct statfs status {};
    // If the file system cannot be queried the answer is true, so the stricter comparison by
    // device and inode applies.
    return ::fstatfs(fd, &status) != 0 || status.f_type != FuseMagic;
}

bool IsListedFolder(const FolderIdentity& opened, const FolderIdentity& listed, bool stableInodes)
{
    return stableInodes ? opened == listed : opened.device == listed.device;
}

bool IdentityOf(int fd, FolderIdentity& identity)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return false;
    identity = FolderIdentity::Of(status);
    return true;
}

int OpenFolderByPath(const std::string& path)
{
    if (path.size() < PATH_MAX) {
        const int fd = OpenFolderAt(AT_FDCWD, path.c_str(), 0);
        if (fd >= 0)
            return fd;
        // Only a path that is too long is worth trying in pieces; any other error would come back
        // the same.
        if (errno != ENAMETOOLONG)
            throw UnreadableFolder(UnreadableFolder::Step::Open, path, errno);
    }
    // Too long for one call: piece by piece, each piece relative to the last.
    int current = AT_FDCWD;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.size();
        if (end - start > PathPiece) {
            // The cut falls on the last slash within reach, so no name is split. In a path of 5000
            // bytes with a slash at 2040 and none from there to 2048, the first piece is bytes 0
            // to 2039 and the next starts at 2041. With no slash after start, a single name is
            // longer than a piece and the path is refused.
            end = path.rfind('/', start + PathPiece);
            if (end == std::string::npos || end <= start) {
                if (current != AT_FDCWD)
                    ::close(current);
                throw UnreadableFolder(UnreadableFolder::Step::Open, path, ENAMETOOLONG);
            }
        }
        const std::string piece = path.substr(start, end - start);
        const int next = OpenFolderAt(current, piece.c_str(), 0);
        // Saved at once, since the close below may change errno.
        const int error = errno;
        if (current != AT_FDCWD)
            ::close(current);
        if (next < 0)
            throw UnreadableFolder(UnreadableFolder::Step::Open, path, error);
        current = next;
        start = end + 1;
    }
    return current;
}

void FolderChain::clear()
{
    for (Link& link : m_links) {
        if (link.fd >= 0)
            ::close(link.fd);
    }
    m_links.clear();
    m_open = 0;
}

void FolderChain::start(const std::string& path)
{
    clear();
    Link top;
    top.path = path;
    top.fd = OpenFolderByPath(path);
    // top is not in m_links yet, so clear would not close its descriptor; it is closed by hand
    // here, and the chain stays empty after the throw.
    if (!IdentityOf(top.fd, top.identity)) {
        const int error = errno;
        ::close(top.fd);
        throw UnreadableFolder(UnreadableFolder::Step::Open, path, error);
    }
    m_stableInodes = KeepsInodeNumbers(top.fd);
    m_links.push_back(std::move(top));
    m_open = 1;
}

bool FolderChain::reaches(const std::string& path) const { return !empty() && IsAtOrBelow(path, topPath()); }

void FolderChain::backUpTo(const std::string& path)
{
    // The top is never removed, so pop can count on a parent, and a path outside the tree leaves
    // just the top.
    while (m_links.size() > 1 && !IsAtOrBelow(path, endPath()))
        pop();
}

void FolderChain::descend(const Subfolder& listed)
{
    const Link& end = m_links.back();
    const std::string path = ChildPath(end.path, listed.name);
    // letGoOfTheShallowest never closes the end, so an end without a descriptor is one that pop
    // could not reopen.
    if (end.fd < 0)
        throw UnreadableFolder(UnreadableFolder::Step::Open, path, ESTALE, MovedDuringTheWalk);

    const int fd = OpenFolderAt(end.fd, listed.name.c_str(), O_NOFOLLOW);
    if (fd < 0) {
        const int error = errno;
        throw UnreadableFolder(UnreadableFolder::Step::Open, path, error, error == ENOTDIR || error == ELOOP ? WhatItIsNow(end.fd, listed.name) : "");
    }
    FolderIdentity identity;
    if (!IdentityOf(fd, identity)) {
        const int error = errno;
        ::close(fd);
        throw UnreadableFolder(UnreadableFolder::Step::Open, path, error);
    }
    if (!IsListedFolder(identity, listed.identity, m_stableInodes)) {
        ::close(fd);
        throw UnreadableFolder(UnreadableFolder::Step::Open, path, ESTALE, ReplacedByAnother);
    }
    // Every check that can refuse the folder comes before this, so a refusal leaves the chain
    // unchanged. The reference end may dangle from here on, as the vector can move its links.
    m_links.push_back({path, identity, fd, false});
    ++m_open;
    // Going straight down from the top, the 65th folder makes m_open 65; m_links[1] is then closed
    // and the count is 64 again.
    if (m_open > MaxOpen)
        letGoOfTheShallowest();
}

void FolderChain::pop()
{
    Link& end = m_links.back();
    Link& parent = m_links[m_links.size() - 2];
    // The parent must be reopened before the end is closed, because reopen goes through the end's
    // descriptor first.
    if (parent.fd < 0 && !parent.lost) {
        parent.fd = reopen(m_links.size() - 2);
        if (parent.fd >= 0)
            ++m_open;
        else
            parent.lost = true;
    }
    if (end.fd >= 0) {
        ::close(end.fd);
        --m_open;
    }
    m_links.pop_back();
}

// A descriptor again for a folder that was let go of, or -1. First through
// its child's "..", which is never a link; failing that (the child was moved
// away), down from the nearest open folder above it by name. Either way it
// must still be the folder the walk came down through.
int FolderChain::reopen(std::size_t index) const
{
    const Link& wanted = m_links[index];
    const Link& child = m_links[index + 1];
    FolderIdentity identity;
    if (child.fd >= 0) {
        const int fd = OpenFolderAt(child.fd, "..", 0);
        if (fd >= 0 && IdentityOf(fd, identity) && IsListedFolder(identity, wanted.identity, m_stableInodes))
            return fd;
        if (fd >= 0)
            ::close(fd);
    }
    // Example: with only link 0 open above and index 3, open falls from 3 to 0, and links 1, 2 and
    // 3 are then opened by name in turn, each checked against its stored identity.
    std::size_t open = index;
    while (m_links[open].fd < 0)
        --open; // the top is always open
    int current = m_links[open].fd;
    for (std::size_t step = open + 1; step <= index; ++step) {
        const Link& link = m_links[step];
        const int next = OpenFolderAt(current, LastComponent(link.path).c_str(), O_NOFOLLOW);
        // Only descriptors opened in this loop are closed; the one it started from still belongs
        // to the chain.
        if (current != m_links[open].fd)
            ::close(current);
        if (next < 0)
            return -1;
        if (!IdentityOf(next, identity) || !IsListedFolder(identity, link.identity, m_stableInodes)) {
            ::close(next);
            return -1;
        }
        current = next;
    }
    // The wanted link had no descriptor, so the loop ran at least once and this is a new
    // descriptor, which the caller must store and count.
    return current;
}

void FolderChain::letGoOfTheShallowest()
{
    // The top stays open; the end and the folders just above it are the ones in use.
    for (std::size_t i = 1; i + 1 < m_links.size(); ++i) {
        if (m_links[i].fd >= 0) {
            ::close(m_links[i].fd);
            // Path and identity stay in the link: reopen needs the name to find the folder and the
            // identity to recognise it.
            m_links[i].fd = -1;
            --m_open;
            return;
        }
    }
}

} // namespace corvasel
