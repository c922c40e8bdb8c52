#pragma once

#include "DirectoryListing.h"
#include "ReadingWatch.h"
#include "UnreadableFolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace corvasel {

// Reads folders for the folder and file views. Outside a snapshot every read
// goes to the disk by path, so browsing always shows the current state.
// Inside one (a conversion run, whose inputs are locked) each folder is read
// once, so the two walks and the returns to a parent folder cost no further
// system calls and both walks see the same tree; the first folder read is
// the top, and every folder below it is reached through a FolderChain, so a
// walk stays inside the tree it listed. When the snapshot reads ahead, the
// tree below the top is read by a TreeReadAhead as soon as the top is, and
// each folder the chain then reaches takes its listing from there.
class DirectoryReader {
public:
    DirectoryReader();
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    // Throws UnreadableFolder (a std::system_error) when the folder cannot be
    // opened or listed; inside a snapshot the same folder then fails again.
    ListingPtr read(const std::string& path);

    // readAheadLevels: how many levels of the tree to read ahead, the top
    // folder's included (1: none below it; 0 or below: all). Every folder
    // the snapshot reads is read under the watch: a stop it asks for throws
    // Stopped out of read.
    void beginSnapshot(std::int64_t readAheadLevels = 1, ReadingWatch watch = {});
    void endSnapshot();
    bool inSnapshot() const { return m_snapshotDepth > 0; }
    // A folder of the snapshot that no walk will come to again: its listing
    // is let go (it is read again if it is asked for after all).
    void forget(const std::string& path);

    // The next folder read in this snapshot is the top of a further tree of
    // the same run: opened by its path, with the folders below it reached
    // through it (and read ahead, as the first tree is).
    void beginTree() { m_newTree = true; }

    // Whether listings carry their files' sizes and modification times;
    // set before the first read of a snapshot, which the read-ahead follows.
    void setFileFigures(bool on) { m_withFigures = on; }

    // 0 (the default): a snapshot that reads ahead reads each tree whole
    // before the walks start. Else the read-ahead runs beside the walk, in
    // its order, and holds at most about this many entries the walk has not
    // yet come to, so that memory stays flat however large the tree: for a
    // single walk that goes down the tree once. Set before the first read.
    void setReadAheadWindow(std::size_t entries) { m_readAheadWindow = entries; }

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

// Keeps the reader in a snapshot for the lifetime of the scope.
class DirectorySnapshot {
public:
    explicit DirectorySnapshot(DirectoryReader& reader, std::int64_t readAheadLevels = 1, ReadingWatch watch = {})
        : m_reader(reader)
    {
        m_reader.beginSnapshot(readAheadLevels, std::move(watch));
    }
    ~DirectorySnapshot() { m_reader.endSnapshot(); }
    DirectorySnapshot(const DirectorySnapshot&) = delete;
    DirectorySnapshot& operator=(const DirectorySnapshot&) = delete;

private:
    DirectoryReader& m_reader;
};

// Reads one folder from the disk by its path, without any cache.
DirectoryListing ReadDirectoryListing(const std::string& path, bool withFigures = false);

// Opens a folder by its path and starts to list it, without reading its
// entries: throws UnreadableFolder where a listing would fail at its start.
void ProbeFolder(const std::string& path);

} // namespace corvasel
