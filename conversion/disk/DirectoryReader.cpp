/*
 * Serves folder listings straight from the disk by path or, inside a snapshot, from a memory the
 * walks share. There a path not yet remembered goes through readInSnapshot, which starts the chain
 * at a top folder, reaches lower folders from their parent's listing, and opens by path what lies
 * outside the tree. For folders on the chain, readChainEnd chooses between the stream, the folders
 * read ahead and a fresh read. Listings and failures stay remembered by path until forget or the
 * outermost endSnapshot drops them.
 */
#include "DirectoryReader.h"

#include "FolderChain.h"
#include "FolderEntries.h"
#include "StreamingReadAhead.h"
#include "TreeReadAhead.h"
#include "conversion/rules/FolderPaths.h"

#include <cerrno>
#include <optional>
#include <unordered_map>
#include <unistd.h>
#include <utility>

namespace corvasel {

namespace {

// Owns a descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor() { ::close(m_fd); }
    // A copy would close the same descriptor twice.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// "/a/b" gives "/a" and "/a" gives "/"; the path must be absolute, without a trailing slash.
std::string ParentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The folder one step from `from` towards `to`, which lies below it.
std::string NextStep(const std::string& from, const std::string& to)
{
    // The root already ends in its slash, so its child's name starts at 1. From "/a" to "/a/b/c"
    // the name starts at 3 and ends at 4, giving "/a/b"; on the last step no slash is found and
    // the whole of `to` is returned.
    const std::size_t start = from == "/" ? 1 : from.size() + 1;
    const std::size_t end = to.find('/', start);
    return to.substr(0, end);
}

} // namespace

struct DirectoryReader::Snapshot {
    // Holds either a listing or the failure, so a folder that could not be read fails the same way
    // when asked for again.
    struct Remembered {
        ListingPtr listing;
        std::optional<UnreadableFolder> failure;
    };

    std::unordered_map<std::string, Remembered> folders;
    ReadAheadFolders readAhead;
    std::unique_ptr<StreamingReadAhead> stream; // of the tree being walked, with a window
    FolderChain chain;
};

DirectoryReader::DirectoryReader()
    : m_state(std::make_unique<Snapshot>())
{
}

DirectoryReader::~DirectoryReader() = default;

// The descriptor stays the caller's: ReadDirectoryListing closes its own afterwards, while the
// chain's end must stay open for further steps down.
DirectoryListing ListOpenFolder(int fd, const std::string& path, bool withFigures, std::function<bool()> stop)
{
    FolderEntries entries(fd, path, withFigures, std::move(stop));
    entries.judgePart(0);
    return entries.finish();
}

void ProbeFolder(const std::string& path)
{
    const Descriptor folder(OpenFolderByPath(path));
    FolderEntries::Probe(folder.get(), path);
}

DirectoryListing ReadDirectoryListing(const std::string& path, bool withFigures)
{
    const Descriptor folder(OpenFolderByPath(path));
    return ListOpenFolder(folder.get(), path, withFigures, {});
}

ListingPtr DirectoryReader::read(const std::string& path)
{
    if (!inSnapshot())
        return std::make_shared<const DirectoryListing>(ReadDirectoryListing(path, m_withFigures));
    return readInSnapshot(path);
}

ListingPtr DirectoryReader::readInSnapshot(const std::string& path)
{
    // Cleared before anything else, even if the path is remembered, so that the nested reads of
    // parent folders below cannot start a new tree.
    const bool newTree = std::exchange(m_newTree, false);
    if (const auto found = m_state->folders.find(path); found != m_state->folders.end()) {
        if (found->second.failure)
            throw *found->second.failure;
        return found->second.listing;
    }
    try {
        ListingPtr listing;
        if (m_state->chain.empty() || newTree) {
            // A top folder of the run. The folders read so far stay read.
            m_state->chain.clear();
            m_state->chain.start(path);
            m_state->stream.reset();
            // One level means the top folder alone, so nothing is read ahead. Otherwise a window
            // selects the stream beside the walk, and a window of 0 reads the whole tree here,
            // before the top's own listing is returned.
            if (m_readAheadLevels != 1 && m_readAheadWindow > 0)
                m_state->stream = std::make_unique<StreamingReadAhead>(path, m_readAheadLevels, TreeReadAhead::DefaultThreads(), m_withFigures,
                                                                       m_readAheadWindow, m_watch);
            else if (m_readAheadLevels != 1)
                readAheadBelowTop(path);
            listing = readChainEnd(path);
        } else if (!m_state->chain.reaches(path)) {
            // Outside the tree being walked: by path, as outside a snapshot.
            const Descriptor folder(OpenFolderByPath(path));
            listing = std::make_shared<const DirectoryListing>(ListOpenFolder(folder.get(), path, m_withFigures, m_watch.stopRequested));
        } else {
            listing = readFromTheChain(path);
        }
        m_state->folders.emplace(path, Snapshot::Remembered{listing, std::nullopt});
        return listing;
    } catch (const UnreadableFolder& error) {
        // Other exceptions pass without being remembered, so a read cut short by one of them
        // leaves no entry for the path.
        m_state->folders.emplace(path, Snapshot::Remembered{nullptr, error});
        throw;
    }
}

ListingPtr DirectoryReader::readFromTheChain(const std::string& path)
{
    if (path != m_state->chain.topPath()) {
        const std::string parent = ParentOf(path);
        // Usually remembered; if the parent was forgotten, this reads it again, going up as far as
        // needed and ending at the top path at the latest.
        const ListingPtr parentListing = readInSnapshot(parent);
        // A parent's listing that came from memory has not moved the chain, so its end may still
        // be in another branch. It must stand at the parent before the step down.
        bringChainTo(parent);
        const Subfolder* listed = parentListing->subfolder(LastComponent(path));
        if (!listed)
            throw UnreadableFolder(UnreadableFolder::Step::Open, path, ENOENT, "not listed in its parent folder");
        // The listed entry carries the identity seen at listing time, and parentListing keeps it
        // alive until this step is done.
        m_state->chain.descend(*listed);
    } else {
        m_state->chain.backUpTo(path);
    }
    return readChainEnd(path);
}

// Another tree's folders join those read ahead before: a tree inside an
// earlier one finds them read again, from the folders it opens now.
void DirectoryReader::readAheadBelowTop(const std::string& path)
{
    // Needs the chain already started at path, as the tree is read from the descriptor of its end.
    ReadAheadFolders read
        = TreeReadAhead::Read(m_state->chain.endDescriptor(), path, m_readAheadLevels, TreeReadAhead::DefaultThreads(), m_withFigures, m_watch);
    if (m_state->readAhead.empty()) {
        m_state->readAhead = std::move(read);
        return;
    }
    for (auto& [folderPath, folder] : read)
        m_state->readAhead.insert_or_assign(folderPath, std::move(folder));
}

// The listing of the folder the chain has just opened: the one read ahead if
// it was read from this very folder, else read now.
ListingPtr DirectoryReader::readChainEnd(const std::string& path)
{
    const auto readHere = [&] {
        return std::make_shared<const DirectoryListing>(ListOpenFolder(m_state->chain.endDescriptor(), path, m_withFigures, m_watch.stopRequested));
    };
    if (m_state->stream)
        return m_state->stream->take(path, m_state->chain.endDescriptor(), m_state->chain.endIdentity(), readHere);
    if (const auto found = m_state->readAhead.find(path); found != m_state->readAhead.end()) {
        ReadAheadFolder folder = std::move(found->second);
        // Taken out whether or not it matches, so a listing read ahead is handed over at most
        // once; after a forget the folder is read from the disk.
        m_state->readAhead.erase(found);
        if (IsListedFolder(m_state->chain.endIdentity(), folder.identity, m_state->chain.stableInodes()))
            return folder.listing;
    }
    return readHere();
}

// Makes a folder that was read in this snapshot the chain's end again.
void DirectoryReader::bringChainTo(const std::string& folder)
{
    m_state->chain.backUpTo(folder);
    // Goes down one folder at a time: from "/t" to "/t/b/c" it opens "/t/b", then "/t/b/c".
    // Reading the end's own listing again, if it was forgotten, leaves the chain at that same
    // folder, so the loop keeps its place.
    while (m_state->chain.endPath() != folder) {
        const std::string next = NextStep(m_state->chain.endPath(), folder);
        const ListingPtr listing = readInSnapshot(m_state->chain.endPath());
        const Subfolder* listed = listing->subfolder(LastComponent(next));
        if (!listed)
            throw UnreadableFolder(UnreadableFolder::Step::Open, next, ENOENT, "not listed in its parent folder");
        m_state->chain.descend(*listed);
    }
}

void DirectoryReader::beginSnapshot(std::int64_t readAheadLevels, ReadingWatch watch)
{
    // Snapshots nest: the outermost sets the levels and the watch, and those given to an inner one
    // are ignored.
    if (m_snapshotDepth++ == 0) {
        m_readAheadLevels = readAheadLevels;
        m_watch = std::move(watch);
    }
}

void DirectoryReader::endSnapshot()
{
    // An end without a begin does nothing, and an inner end just lowers the depth. The last one
    // also resets levels, window and watch, so the window has to be set again for the next
    // snapshot; the figures setting stays.
    if (m_snapshotDepth > 0 && --m_snapshotDepth == 0) {
        m_newTree = false;
        m_state->stream.reset();
        m_state->folders.clear();
        m_state->readAhead.clear();
        m_state->chain.clear();
        m_readAheadLevels = 1;
        m_readAheadWindow = 0;
        m_watch = {};
    }
}

void DirectoryReader::forget(const std::string& path)
{
    // Drops a remembered failure as well as a listing; the chain stays where it is, and a later
    // read lists the folder anew.
    if (inSnapshot())
        m_state->folders.erase(path);
}

} // namespace corvasel
