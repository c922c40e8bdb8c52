#include "FolderView.h"

#include "conversion/disk/FolderSource.h"
#include "FileView.h"

#include <algorithm>
#include <filesystem>

namespace corvasel {

namespace {

// The current folder and the folders above it, up to "/". Ancestors are cut
// from the path when asked for: a deep path costs no list of long texts.
std::int64_t AncestorCountOf(const std::string& path)
{
    if (path == "/")
        return 1;
    return 1 + static_cast<std::int64_t>(std::count(path.begin(), path.end(), '/'));
}

// The folder `up` steps above path (0: path itself); the empty text above "/".
std::string AncestorOf(const std::string& path, std::int64_t up)
{
    std::size_t end = path.size();
    for (; up > 0; --up) {
        if (end == 1 && path[0] == '/')
            return {};
        const auto slash = path.rfind('/', end - 1);
        end = slash == 0 ? 1 : slash;
    }
    return path.substr(0, end);
}

} // namespace

std::string NormalFolderPath(const std::string& path)
{
    std::string normal = std::filesystem::absolute(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

FolderView::FolderView(FolderSource& reader, FileView& fileView)
    : m_reader(reader)
    , m_fileView(fileView)
    , m_listing(std::make_shared<const DirectoryListing>())
{
}

void FolderView::setPath(const std::string& path)
{
    const std::string normal = NormalFolderPath(path);
    becomeCurrent(normal, m_reader.read(normal)); // throws before anything has changed
}

void FolderView::setPathUnread(const std::string& path)
{
    const std::string normal = NormalFolderPath(path);
    m_reader.probe(normal);
    becomeCurrent(normal, std::make_shared<const DirectoryListing>());
}

void FolderView::becomeCurrent(const std::string& normal, ListingPtr listing)
{
    m_listing = std::move(listing);
    m_fileView.setPath(normal, m_listing);

    if (normal != m_path) {
        m_path = normal;
        m_ancestorCount = AncestorCountOf(m_path);
    }
    m_listIndex = -1;
    if (m_changed)
        m_changed();
}

std::string FolderView::list(std::int64_t index) const
{
    if (index >= 0) {
        if (index >= listCount())
            return {};
        const std::string& name = m_listing->subfolders[static_cast<std::size_t>(index)].name;
        return m_path == "/" ? "/" + name : m_path + "/" + name;
    }
    const std::int64_t up = -index - 1;
    return up < m_ancestorCount ? AncestorOf(m_path, up) : std::string();
}

void FolderView::setListIndex(std::int64_t index)
{
    if (index >= -ancestorCount() && index < listCount())
        m_listIndex = index;
}

} // namespace corvasel
