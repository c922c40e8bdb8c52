#pragma once

#include "DirectoryListing.h"
#include "ReadingWatch.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace corvasel {

// Where the folder and file views take a folder's listing from, by path. The
// disk is one source (DirectoryReader); a listing made elsewhere and read
// from a file can be another, and the walks step through the views the
// same way over either.
class FolderSource {
public:
    virtual ~FolderSource() = default;

    // Throws UnreadableFolder (a std::system_error) when the folder cannot be
    // opened or listed; inside a snapshot the same folder then fails again.
    virtual ListingPtr read(const std::string& path) = 0;
    // Throws as read would at the folder's start, without reading its entries.
    virtual void probe(const std::string& path) = 0;

    // Inside a snapshot (a run, whose inputs are locked) each folder is read
    // once and both walks see the same tree. readAheadLevels: how many levels
    // to read ahead, the top folder's included (1: none below it; 0 or
    // below: all); a stop the watch asks for throws Stopped out of read.
    virtual void beginSnapshot(std::int64_t readAheadLevels, ReadingWatch watch) = 0;
    virtual void endSnapshot() = 0;
    virtual bool inSnapshot() const = 0;
    // A folder of the snapshot that no walk will come to again: its listing
    // is let go (it is read again if it is asked for after all).
    virtual void forget(const std::string& path) = 0;
    // The next folder read in this snapshot is the top of a further tree of
    // the same run.
    virtual void beginTree() = 0;
    // Whether listings carry their files' sizes and modification times; set
    // before the first read of a snapshot.
    virtual void setFileFigures(bool on) = 0;
    // 0: a snapshot that reads ahead reads each tree whole before the walks;
    // else at most about this many entries ahead of a single walk.
    virtual void setReadAheadWindow(std::size_t entries) = 0;
    // The path as messages and the JSON listing show it: where the folder
    // is for whoever reads them (a listing's folders stand at paths of
    // their own).
    virtual std::string shownPath(const std::string& path) const { return path; }
    // The files a listing holds below its top folder, where the source knows
    // them without reading: what a split run's count takes instead of
    // counting the disk. Nothing for a folder of the disk.
    virtual std::optional<std::uint64_t> listedFiles(const std::string& top) const
    {
        static_cast<void>(top);
        return std::nullopt;
    }

protected:
    FolderSource() = default;
    FolderSource(const FolderSource&) = default;
    FolderSource& operator=(const FolderSource&) = default;
};

// Keeps a source in a snapshot for the lifetime of the scope.
class DirectorySnapshot {
public:
    explicit DirectorySnapshot(FolderSource& source, std::int64_t readAheadLevels = 1, ReadingWatch watch = {})
        : m_source(source)
    {
        m_source.beginSnapshot(readAheadLevels, std::move(watch));
    }
    ~DirectorySnapshot() { m_source.endSnapshot(); }
    DirectorySnapshot(const DirectorySnapshot&) = delete;
    DirectorySnapshot& operator=(const DirectorySnapshot&) = delete;

private:
    FolderSource& m_source;
};

} // namespace corvasel
