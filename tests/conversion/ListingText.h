#pragma once

#include "conversion/disk/DirectoryListing.h"

#include <string>

namespace corvasel::test {

// One folder's listing as text: its subfolders with their identities, and
// its files with their attributes, in order; two readings of a folder agree
// when their texts do.
inline std::string Described(const DirectoryListing& listing)
{
    std::string text;
    for (const Subfolder& folder : listing.subfolders)
        text += "folder " + folder.name + " " + std::to_string(folder.identity.device) + ":" + std::to_string(folder.identity.inode) + "\n";
    for (const FileEntry& file : listing.files) {
        text += "file " + std::string(listing.nameOf(file)) + (file.hidden ? " hidden" : "") + (file.readOnly ? " read-only" : "")
            + (file.system ? " system" : "") + (file.protectedFile ? " protected" : "") + (file.danglingLink ? " dangling" : "") + "\n";
    }
    return text;
}

} // namespace corvasel::test
