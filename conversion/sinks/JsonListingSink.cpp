/*
 * Hands each event of the walk straight to the listing, which is held by reference and must
 * outlive the sink.
 */
#include "JsonListingSink.h"

#include "conversion/rules/FolderPaths.h"
#include "output/listing/JsonListing.h"

#include <string>

namespace corvasel {

JsonListingSink::JsonListingSink(JsonListing& listing)
    : m_listing(listing)
{
}

void JsonListingSink::beginFolder(const FolderBegun& folder) { m_listing.beginFolder(folder.leafName, folder.path); }

void JsonListingSink::addFile(const FileListed& file) { m_listing.addFile(file.name, file.size, file.modified); }

void JsonListingSink::addUnopenedFolder(std::string_view path, std::string_view reason)
{
    // The event carries a path, but the listing gets only its last component: "/a/b" is passed as
    // "b".
    m_listing.addUnopenedFolder(LastComponent(std::string(path)), reason);
}

void JsonListingSink::endFolder() { m_listing.endFolder(); }

} // namespace corvasel
