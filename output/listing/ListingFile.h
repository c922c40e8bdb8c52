#pragma once

#include "JsonListing.h"
#include "output/files/OutputFolder.h"
#include "output/files/PageFile.h"

#include <memory>
#include <string>
#include <string_view>

namespace corvasel {

// The JSON listing a run writes beside its page (--json FILE): streamed into
// its temporary file in blocks while the walk goes, and put in place under its
// name as the page is, with the same care (an earlier file's permissions
// kept, a link or special file at the name replaced, never followed).
// FILE "-" is standard output, which gets the blocks as they are made.
class ListingFile {
public:
    static constexpr std::string_view StandardOutput = "-";

    // path as given, absolute or relative to the current folder; its folder
    // must exist. Throws std::system_error.
    ListingFile(const std::string& path, StopCheck stop);

    JsonListing& listing() { return m_listing; }
    // The folder as spelt (ending in "/", or empty for the current one) and
    // the name; both empty for standard output.
    const std::string& folder() const { return m_folderPath; }
    const std::string& name() const { return m_name; }

    // Ends the listing, its report carrying leftOut, and puts the file in place.
    void commit(std::span<const JsonListing::Count> leftOut = {});

private:
    void take(std::string_view block);
    void writeToStandardOutput(std::string_view block) const;

    StopCheck m_stop;
    std::string m_folderPath;
    std::string m_name;
    std::unique_ptr<OutputFolder> m_folder; // none for standard output
    std::unique_ptr<PageFile> m_file;
    JsonListing m_listing;
};

} // namespace corvasel
