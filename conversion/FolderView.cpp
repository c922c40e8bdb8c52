#include "FolderView.h"

#include "DirectoryReader.h"
#include "FileView.h"

#include <filesystem>

namespace corvasel {

namespace {

// The current folder and its ancestors up to "/", nearest first.
std::vector<std::string> AncestorsOf(const std::string& path)
{
    std::vector<std::string> ancestors{path};
    std::string current = path;
    while (current != "/") {
        const auto slash = current.rfind('/');
        current = slash == 0 ? std::string("/") : current.substr(0, slash);
        ancestors.push_back(current);
    }
    return ancestors;
}

} // namespace

std::string NormalFolderPath(const std::string& path)
{
    std::string normal = std::filesystem::absolute(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

FolderView::FolderView(DirectoryReader& reader, FileView& fileView)
    : m_reader(reader)
    , m_fileView(fileView)
    , m_listing(std::make_shared<const DirectoryListing>())
{
}

void FolderView::setPath(const std::string& path)
{
    const std::string normal = NormalFolderPath(path);
    m_listing = m_reader.read(normal); // throws before anything has changed
    m_fileView.setPath(normal, m_listing);

    if (normal != m_path) {
        m_path = normal;
        m_ancestors = AncestorsOf(m_path);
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
        const std::string& name = m_listing->subfolders[static_cast<std::size_t>(index)];
        return m_path == "/" ? "/" + name : m_path + "/" + name;
    }
    const auto up = static_cast<std::size_t>(-index - 1);
    return up < m_ancestors.size() ? m_ancestors[up] : std::string();
}

void FolderView::setListIndex(std::int64_t index)
{
    if (index >= -ancestorCount() && index < listCount())
        m_listIndex = index;
}

} // namespace corvasel
