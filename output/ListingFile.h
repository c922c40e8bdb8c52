#pragma once

#include "JsonListing.h"
#include "OutputFolder.h"
#include "PageFile.h"

#include <string>

namespace corvasel {

// The JSON listing a run writes beside its page (--json FILE): streamed into
// its temporary file in blocks while the walk goes, and put in place under its
// name as the page is, with the same care (an earlier file's permissions
// kept, a link or special file at the name replaced, never followed).
class ListingFile {
public:
    // path as given, absolute or relative to the current folder; its folder
    // must exist. Throws std::system_error.
    ListingFile(const std::string& path, StopCheck stop);

    JsonListing& listing() { return m_listing; }
    // The folder as spelt (ending in "/", or empty for the current one) and the name.
    const std::string& folder() const { return m_folderPath; }
    const std::string& name() const { return m_name; }

    // Ends the listing and puts the file in place.
    void commit();

private:
    std::string m_folderPath;
    std::string m_name;
    OutputFolder m_folder;
    PageFile m_file;
    JsonListing m_listing;
};

} // namespace corvasel
