#pragma once

#include "ListingStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvasel {

// An entry of a flat listing (rclone lsjson -R): its folder's path below
// the listing's top ("" for the top, "a/b" below), its name and figures.
struct FlatEntry {
    std::string folder;
    std::string name;
    bool isFolder = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    bool timeKnown = false;
};

// Sorts the entries of a flat listing by their folders, so that each
// folder's entries come together and every folder comes before the folders
// below it, in bounded memory: entries are kept up to a budget of bytes,
// and each full batch goes sorted to an unnamed file in TMPDIR, which the
// end merges.
class FlatEntrySorter {
public:
    explicit FlatEntrySorter(std::size_t budgetBytes = std::size_t(64) << 20);
    ~FlatEntrySorter();
    FlatEntrySorter(const FlatEntrySorter&) = delete;
    FlatEntrySorter& operator=(const FlatEntrySorter&) = delete;

    void add(FlatEntry entry);
    // Hands every entry over in order, once.
    void drain(const std::function<void(const FlatEntry&)>& visit);

    // The batches that went to the disk, and their bytes.
    std::size_t batchesWritten() const { return m_batches.size(); }
    std::uint64_t bytesWritten() const;

private:
    struct Batch;

    void spill();

    std::size_t m_budget;
    std::size_t m_held = 0;
    std::vector<FlatEntry> m_entries;
    std::vector<std::unique_ptr<Batch>> m_batches;
};

} // namespace corvasel
