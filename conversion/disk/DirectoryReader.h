#pragma once

#include "DirectoryListing.h"
#include "FolderSource.h"
#include "ReadingWatch.h"
#include "UnreadableFolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace corvasel {

void ProbeFolder(const std::string& path);

// Reads folders for the folder and file views. Outside a snapshot every read
// goes to the disk by path, so browsing always shows the current state.
// Inside one (a conversion run, whose inputs are locked) each folder is read
// once, so the two walks and the returns to a parent folder cost no further
// system calls and both walks see the same tree; the first folder read is
// the top, and every folder below it is reached through a FolderChain, so a
// walk stays inside the tree it listed. When the snapshot reads ahead, the
// tree below the top is read by a TreeReadAhead as soon as the top is, and
// each folder the chain then reaches takes its listing from there.
class DirectoryReader final : public FolderSource {
public:
    DirectoryReader();
    ~DirectoryReader() override;
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    ListingPtr read(const std::string& path) override;
    void probe(const std::string& path) override { ProbeFolder(path); }

    // Every folder the snapshot reads is read under the watch.
    void beginSnapshot(std::int64_t readAheadLevels, ReadingWatch watch) override;
    void endSnapshot() override;
    bool inSnapshot() const override { return m_snapshotDepth > 0; }
    void forget(const std::string& path) override;

    // A further tree is opened by its path, with the folders below it
    // reached through it (and read ahead, as the first tree is).
    void beginTree() override { m_newTree = true; }

    // The read-ahead follows what the first read of a snapshot was set to.
    void setFileFigures(bool on) override { m_withFigures = on; }

    // 0 (the default): a snapshot that reads ahead reads each tree whole
    // before the walks start. Else the read-ahead runs beside the walk, in
    // its order, and holds at most about this many entries the walk has not
    // yet come to, so that memory stays flat however large the tree: for a
    // single walk that goes down the tree once. Set before the first read.
    void setReadAheadWindow(std::size_t entries) override { m_readAheadWindow = entries; }

private:
    // What a snapshot holds: the folders read, those read ahead, the chain.
    struct Snapshot;

    ListingPtr readInSnapshot(const std::string& path);
    ListingPtr readFromTheChain(const std::string& path);
    ListingPtr readChainEnd(const std::string& path);
    void readAheadBelowTop(const std::string& path);
    void bringChainTo(const std::string& folder);

    int m_snapshotDepth = 0;
    std::int64_t m_readAheadLevels = 1;
    std::size_t m_readAheadWindow = 0;
    bool m_newTree = false;
    bool m_withFigures = false;
    ReadingWatch m_watch;
    std::unique_ptr<Snapshot> m_state;
};

// Reads one folder from the disk by its path, without any cache.
DirectoryListing ReadDirectoryListing(const std::string& path, bool withFigures = false);

// Opens a folder by its path and starts to list it, without reading its
// entries: throws UnreadableFolder where a listing would fail at its start.
void ProbeFolder(const std::string& path);

} // namespace corvasel
