#pragma once

#include "WalkSink.h"

namespace corvasel {

class JsonListing;

// The JSON listing (--json): the same folders and files as the page, with
// the folders that could not be opened.
class JsonListingSink final : public WalkSink {
public:
    explicit JsonListingSink(JsonListing& listing);

    void beginFolder(const FolderBegun& folder) override;
    void addFile(const FileListed& file) override;
    void addUnopenedFolder(std::string_view path, std::string_view reason) override;
    void endFolder() override;

private:
    JsonListing& m_listing;
};

} // namespace corvasel
