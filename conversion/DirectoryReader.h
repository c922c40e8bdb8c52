#pragma once

#include "DirectoryListing.h"

#include <string>
#include <unordered_map>

namespace corvasel {

// Reads folders for the folder and file views. Outside a snapshot every read
// goes to the disk, so browsing always shows the current state; inside one
// (a conversion run, whose inputs are locked) each folder is read once, so the
// two walks and the returns to a parent folder cost no further system calls.
class DirectoryReader {
public:
    // Throws std::system_error when the folder cannot be opened.
    ListingPtr read(const std::string& path);

    void beginSnapshot();
    void endSnapshot();
    bool inSnapshot() const { return m_snapshotDepth > 0; }

private:
    int m_snapshotDepth = 0;
    std::unordered_map<std::string, ListingPtr> m_snapshot;
};

// Keeps the reader in a snapshot for the lifetime of the scope.
class DirectorySnapshot {
public:
    explicit DirectorySnapshot(DirectoryReader& reader)
        : m_reader(reader)
    {
        m_reader.beginSnapshot();
    }
    ~DirectorySnapshot() { m_reader.endSnapshot(); }
    DirectorySnapshot(const DirectorySnapshot&) = delete;
    DirectorySnapshot& operator=(const DirectorySnapshot&) = delete;

private:
    DirectoryReader& m_reader;
};

// Reads one folder from the disk, without any cache.
DirectoryListing ReadDirectoryListing(const std::string& path);

} // namespace corvasel
