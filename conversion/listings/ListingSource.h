#pragma once

#include "FolderRecord.h"
#include "conversion/disk/FolderSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvasel {

class ListingStore;

// A listing made elsewhere as the views' source of folders: its top folder
// stands at a path of its own (rootPath, whose last part is its caption),
// and each folder below is found from the top down through the records of
// its store, so that the walks step through it as through a disk, in any
// order and as often as they like, holding only the folders on the way.
// A listing never changes, so a snapshot changes nothing, and it carries
// no modes: its files are neither read-only, nor protected, nor system
// files; those whose names begin with "." are hidden.
class ListingSource final : public FolderSource {
public:
    // files: how many the whole listing holds.
    ListingSource(std::string rootPath, std::shared_ptr<const ListingStore> store, RecordPlace top, std::uint64_t files);

    const std::string& rootPath() const { return m_rootPath; }
    std::uint64_t files() const { return m_files; }

    // Throws UnreadableFolder for a path the listing does not hold.
    ListingPtr read(const std::string& path) override;
    void probe(const std::string& path) override { read(path); }

    void beginSnapshot(std::int64_t, ReadingWatch) override {}
    void endSnapshot() override {}
    bool inSnapshot() const override { return false; }
    void forget(const std::string& path) override;
    void beginTree() override {}
    void setFileFigures(bool) override {}
    void setReadAheadWindow(std::size_t) override {}
    std::optional<std::uint64_t> listedFiles(const std::string& top) const override;

    // The listing of a record as the views see it.
    static DirectoryListing ListingOf(const FolderRecord& record);

private:
    struct Known {
        std::string path;
        ListingPtr listing;
        std::vector<RecordPlace> places; // of its subfolders, in their order
    };

    const Known& find(const std::string& path);
    Known knownAt(std::string path, RecordPlace place) const;

    std::string m_rootPath;
    std::shared_ptr<const ListingStore> m_store;
    RecordPlace m_top;
    std::uint64_t m_files;
    std::vector<Known> m_chain; // from the top down to the folder read last
};

} // namespace corvasel
