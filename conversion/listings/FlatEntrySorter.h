#pragma once

#include "ListingStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvasel {

// An entry of a flat listing (rclone lsjson -R): its folder's path below
// the listing's top ("" for the top, "a/b" below) with each "/" a NUL byte,
// which no name holds, so that plain byte order puts a folder's subtree
// unbroken after it ("a" < "a\0x" < "a!"); its name and figures.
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
// end merges. A folder's path is kept once for the entries that follow one
// another in it, as a listing made folder by folder has them, and the sort
// compares each such path once. Batches of one size are merged into one
// larger batch once there are MergeWidth of them, so that a listing of any
// length keeps only a few files open.
class FlatEntrySorter {
public:
    static constexpr std::size_t MergeWidth = 16;

    explicit FlatEntrySorter(std::size_t budgetBytes = std::size_t(64) << 20);
    ~FlatEntrySorter();
    FlatEntrySorter(const FlatEntrySorter&) = delete;
    FlatEntrySorter& operator=(const FlatEntrySorter&) = delete;

    void add(FlatEntry entry);
    // Hands every entry over in order, once.
    void drain(const std::function<void(const FlatEntry&)>& visit);

    // The batches on the disk now, and their bytes.
    std::size_t batchesWritten() const { return m_batches.size(); }
    std::uint64_t bytesWritten() const;

private:
    struct Held {
        std::uint32_t folder; // in m_folders
        std::string name;
        bool isFolder;
        bool timeKnown;
        std::uint64_t size;
        std::int64_t modified;
    };
    struct Batch;
    class BatchWriter;

    // The entries held, in folder order, their folders' paths beside them.
    std::vector<std::size_t> sortedHeld() const;
    void spill();
    // Hands every entry of the batches over in order.
    static void Merge(std::vector<std::unique_ptr<Batch>>& batches, const std::function<void(const FlatEntry&)>& visit);
    void mergeFullLevels();

    std::size_t m_budget;
    std::size_t m_held = 0;
    std::vector<std::string> m_folders;
    std::vector<Held> m_entries;
    std::vector<std::unique_ptr<Batch>> m_batches; // larger ones first
};

} // namespace corvasel
