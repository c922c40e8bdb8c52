#pragma once

#include "FolderRecord.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace corvasel {

class ListingStore;

// What a listing made elsewhere holds, read into its store.
struct ParsedListing {
    enum class Format { Corvasel, Tree, Rclone };

    Format format = Format::Tree;
    RecordPlace top;       // the top folder's record
    std::string caption;   // the top folder's caption
    std::string shownPath; // where the listing says its top folder is
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
};

// Reads a listing from a descriptor into the store: corvasel's own --json,
// tree -J's or rclone lsjson -R's, told apart by their first element.
// Members a format does not know are passed over. A listing of one top
// folder stands as that folder; one of several, or rclone's, as a folder
// holding them. The caption is label, else the top folder's name, else
// the listing's file name without ".json". Throws BadListing with the place;
// atStart when the first element is no listing of these.
// sortBudget: the bytes of entries a flat listing holds in memory before a
// sorted batch goes to the disk.
// stop, asked between reads, throws Stopped when it says true.
ParsedListing ParseListing(int fd, const std::string& name, const std::string& label, ListingStore& store, std::time_t now,
                           std::size_t sortBudget = std::size_t(64) << 20, const std::function<bool()>& stop = {});

} // namespace corvasel
