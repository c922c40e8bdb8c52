/*
 * Answers folder reads from the records in a listing's store. A read starts at the deepest folder
 * in the chain that still contains the path, decodes one record for each level below it and
 * returns the listing of the last. Reads and forget() both change the chain without a lock, so
 * calls on one object must not overlap.
 */
#include "ListingSource.h"

#include "ListingStore.h"
#include "base/UnknownTime.h"
#include "conversion/disk/UnreadableFolder.h"
#include "conversion/rules/FolderPaths.h"

#include <cerrno>

namespace corvasel {

namespace {

// An offset packs the block's index above NameShift and the name's start below it, so a start must
// not reach into the index bits.
constexpr std::size_t NameBlockSize = DirectoryListing::NameMask;

void AddName(DirectoryListing& listing, FileEntry& entry, const std::string& name)
{
    // A name longer than a whole block gets a block to itself, where it starts at 0.
    if (listing.nameBlocks.empty() || listing.nameBlocks.back().size() + name.size() > NameBlockSize) {
        listing.nameBlocks.emplace_back();
        listing.nameBlocks.back().reserve(std::max(NameBlockSize, name.size()));
    }
    std::string& block = listing.nameBlocks.back();
    entry.nameOffset
        = (static_cast<std::uint32_t>(listing.nameBlocks.size() - 1) << DirectoryListing::NameShift) | static_cast<std::uint32_t>(block.size());
    entry.nameLength = static_cast<std::uint32_t>(name.size());
    block += name;
}

} // namespace

ListingSource::ListingSource(std::string rootPath, std::shared_ptr<const ListingStore> store, RecordPlace top, std::uint64_t files)
    : m_rootPath(std::move(rootPath))
    , m_store(std::move(store))
    , m_top(top)
    , m_files(files)
{
}

std::optional<std::uint64_t> ListingSource::listedFiles(const std::string& top) const
{
    return top == m_rootPath ? std::optional<std::uint64_t>(m_files) : std::nullopt;
}

DirectoryListing ListingSource::ListingOf(const FolderRecord& record)
{
    DirectoryListing listing;
    listing.subfolders.reserve(record.subfolders.size());
    // The index takes the place of an inode: find() uses it to pick the subfolder's record, so
    // this order must match that of Known::places.
    for (std::size_t i = 0; i < record.subfolders.size(); ++i)
        listing.subfolders.push_back({record.subfolders[i].name, FolderIdentity{0, i}});
    listing.files.reserve(record.files.size());
    listing.figures.reserve(record.files.size());
    for (const FolderRecord::File& file : record.files) {
        FileEntry entry;
        AddName(listing, entry, file.name);
        entry.hidden = file.name.starts_with('.');
        listing.files.push_back(entry);
        listing.figures.push_back({file.size, file.timeKnown ? file.modified : UnknownTime});
    }
    for (const FolderRecord::Unopened& folder : record.unopened)
        listing.leftOut.push_back({folder.name, LeftOutEntry::Kind::UnopenedFolder, 0, folder.reason});
    return listing;
}

ListingSource::Known ListingSource::knownAt(std::string path, RecordPlace place) const
{
    // A length of 0 marks a folder without entries, for which TreeBuilder writes no record.
    const FolderRecord record = FolderRecord::Decoded(place.length == 0 ? std::string() : m_store->read(place.offset, place.length));
    Known known{std::move(path), std::make_shared<const DirectoryListing>(ListingOf(record)), {}};
    known.places.reserve(record.subfolders.size());
    for (const FolderRecord::Subfolder& folder : record.subfolders)
        known.places.push_back(folder.place);
    return known;
}

// The reference points into m_chain and holds until the next read or forget().
const ListingSource::Known& ListingSource::find(const std::string& path)
{
    if (!IsAtOrBelow(path, m_rootPath))
        throw UnreadableFolder(UnreadableFolder::Step::Open, path, ENOENT, "not in the listing");
    // With /L, /L/a and /L/a/b in the chain, a read of /L/c drops the last two and goes on from
    // /L.
    while (!m_chain.empty() && !IsAtOrBelow(path, m_chain.back().path))
        m_chain.pop_back();
    if (m_chain.empty())
        m_chain.push_back(knownAt(m_rootPath, m_top));
    while (m_chain.back().path != path) {
        const Known& parent = m_chain.back();
        const std::size_t start = parent.path.size() + 1;
        // For parent /L and path /L/a/b, start is 3 and the name is "a". At the last part find()
        // gives npos, and substr cuts the oversized count at the path's end.
        const std::string name = path.substr(start, path.find('/', start) - start);
        const Subfolder* listed = parent.listing->subfolder(name);
        if (!listed)
            throw UnreadableFolder(UnreadableFolder::Step::Open, path, ENOENT, "not in the listing");
        const RecordPlace place = parent.places[static_cast<std::size_t>(listed->identity.inode)];
        // The new entry is complete before push_back can move the vector and leave parent
        // dangling. If reading it throws, the chain still ends in a valid ancestor.
        m_chain.push_back(knownAt(ChildPath(parent.path, name), place));
    }
    return m_chain.back();
}

ListingPtr ListingSource::read(const std::string& path) { return find(path).listing; }

void ListingSource::forget(const std::string& path)
{
    if (!m_chain.empty() && m_chain.back().path == path)
        m_chain.pop_back();
}

} // namespace corvasel
