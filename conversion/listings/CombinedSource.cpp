/*
 * Chooses, for each path, whether the disk or a listing read from a file answers for it. sourceOf,
 * shownPath and listedFiles all ask listingOf, so they agree on the choice.
 */
#include "CombinedSource.h"

#include "conversion/rules/FolderPaths.h"

namespace corvasel {

CombinedSource::CombinedSource(FolderSource& disk)
    : m_disk(disk)
{
}

void CombinedSource::addListing(std::unique_ptr<ListingSource> listing, std::string shownPath)
{
    m_listings.push_back({std::move(listing), std::move(shownPath)});
}

const CombinedSource::Listing* CombinedSource::listingOf(const std::string& path) const
{
    // In the order they were added: where one listing's root lies below another's, the one added
    // first answers for the paths they share.
    for (const Listing& listing : m_listings) {
        if (IsAtOrBelow(path, listing.source->rootPath()))
            return &listing;
    }
    return nullptr;
}

FolderSource& CombinedSource::sourceOf(const std::string& path)
{
    const Listing* const listing = listingOf(path);
    return listing ? static_cast<FolderSource&>(*listing->source) : m_disk;
}

std::string CombinedSource::shownPath(const std::string& path) const
{
    const Listing* const listing = listingOf(path);
    if (!listing)
        return m_disk.shownPath(path);
    // With the root /a shown as x:y, /a/b/c becomes x:y/b/c; a shown path that ends in a slash
    // gets no second one.
    const std::string below = PathBelow(path, listing->source->rootPath());
    if (below.empty())
        return listing->shownPath;
    return listing->shownPath.ends_with('/') ? listing->shownPath + below : listing->shownPath + "/" + below;
}

} // namespace corvasel

namespace corvasel {

std::optional<std::uint64_t> CombinedSource::listedFiles(const std::string& top) const
{
    const Listing* const listing = listingOf(top);
    return listing ? listing->source->listedFiles(top) : m_disk.listedFiles(top);
}

} // namespace corvasel
