#pragma once

#include "FolderRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvasel {

class ListingStore;

// Turns a listing read in any order of folders into folder records in its
// store, each written when its folder is left, after those of its
// subfolders, whose places it holds: the walks then find any folder from the
// top down. Only the folders open on the way down are held, each with its
// own entries.
class TreeBuilder {
public:
    explicit TreeBuilder(ListingStore& store);

    // The folder that holds the listing's top folders.
    void enterRoot();
    // A subfolder of the folder open last, which becomes the one open last.
    void enterFolder(std::string name);
    // A subfolder that may have no entries of its own to enter it for.
    void declareFolder(std::string name);
    void addFile(std::string name, std::uint64_t size, std::int64_t modified, bool timeKnown);
    // A subfolder the listing says could not be opened.
    void addUnopened(std::string name, std::string reason);
    // The folder open last could not be opened: it becomes an unopened
    // entry of its parent, its entries dropped.
    void markUnopened(std::string reason);
    void leaveFolder();
    std::size_t openFolders() const { return m_open.size(); }

    // Leaves every folder still open. The root's record, or with
    // oneTopAlone the one top folder's where the root holds it alone: its
    // name too then.
    struct Top {
        RecordPlace place;
        std::string name; // empty: the root's
    };
    Top finish(bool oneTopAlone);

    std::uint64_t files() const { return m_files; }
    std::uint64_t folders() const { return m_folders; }

private:
    struct Open {
        std::string name;
        FolderRecord record;
        std::vector<std::string> declared;
        bool unopened = false;
        std::string reason;
    };

    Open& current();

    ListingStore& m_store;
    std::vector<Open> m_open;
    FolderRecord m_rootRecord; // once the root has been left
    std::uint64_t m_files = 0;
    std::uint64_t m_folders = 0;
};

} // namespace corvasel
