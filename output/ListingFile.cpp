#include "ListingFile.h"

namespace corvasel {

namespace {

std::string FolderPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    // The slash stays with the folder: "out/a.json" gives "out/", while "a.json" gives an empty
    // string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

ListingFile::ListingFile(const std::string& path, StopCheck stop)
    : m_folderPath(FolderPart(path))
    , m_name(path.substr(m_folderPath.size()))
    , m_folder(m_folderPath, std::move(stop))
    // Its pieces come only once the walks have read every folder, and the
    // listing of a large tree is too large to hold.
    , m_file(m_folder, m_name, ReplacementFile::WithoutUnnamedFile::NameAtFirstPiece)
    , m_listing([this](std::string_view block) { m_file.append(block); })
{
}

void ListingFile::commit()
{
    m_listing.finish();
    m_file.commit({});
}

} // namespace corvasel
