#pragma once

#include "ListingSource.h"
#include "conversion/disk/FolderSource.h"

#include <memory>
#include <string>
#include <vector>

namespace corvasel {

// The disk and the listings read from files as one source for the views: a
// path at or below a listing's root is that listing's, any other the disk's.
class CombinedSource final : public FolderSource {
public:
    explicit CombinedSource(FolderSource& disk);

    // The listing stands at its root path; shownPath is where it says its
    // top folder is, which messages and the JSON listing show instead.
    void addListing(std::unique_ptr<ListingSource> listing, std::string shownPath);

    ListingPtr read(const std::string& path) override { return sourceOf(path).read(path); }
    void probe(const std::string& path) override { sourceOf(path).probe(path); }
    void beginSnapshot(std::int64_t readAheadLevels, ReadingWatch watch) override { m_disk.beginSnapshot(readAheadLevels, std::move(watch)); }
    void endSnapshot() override { m_disk.endSnapshot(); }
    bool inSnapshot() const override { return m_disk.inSnapshot(); }
    void forget(const std::string& path) override { sourceOf(path).forget(path); }
    void beginTree() override { m_disk.beginTree(); }
    void setFileFigures(bool on) override { m_disk.setFileFigures(on); }
    void setReadAheadWindow(std::size_t entries) override { m_disk.setReadAheadWindow(entries); }
    std::string shownPath(const std::string& path) const override;
    std::optional<std::uint64_t> listedFiles(const std::string& top) const override;

private:
    struct Listing {
        std::unique_ptr<ListingSource> source;
        std::string shownPath;
    };

    FolderSource& sourceOf(const std::string& path);
    const Listing* listingOf(const std::string& path) const;

    FolderSource& m_disk;
    std::vector<Listing> m_listings;
};

} // namespace corvasel
