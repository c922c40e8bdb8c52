#include "FileView.h"

#include "DirectoryReader.h"

namespace corvasel {

FileView::FileView(DirectoryReader& reader)
    : m_reader(reader)
    , m_listing(std::make_shared<const DirectoryListing>())
{
}

void FileView::setPath(const std::string& path) { setPath(path, m_reader.read(path)); }

void FileView::setPath(const std::string& path, ListingPtr listing)
{
    m_listing = std::move(listing);
    m_path = path;
    refilter();
}

void FileView::setPattern(const std::string& pattern)
{
    m_pattern = FilePattern(pattern);
    refilter();
}

void FileView::setSwitches(const FileSwitches& switches)
{
    m_switches = switches;
    refilter();
}

void FileView::setSystem(bool on)
{
    m_switches.system = on;
    refilter();
}

void FileView::setReadOnly(bool on)
{
    m_switches.readOnly = on;
    refilter();
}

void FileView::setProtected(bool on)
{
    m_switches.protectedFiles = on;
    refilter();
}

void FileView::setHidden(bool on)
{
    m_switches.hidden = on;
    refilter();
}

const std::string& FileView::list(std::int64_t index) const
{
    static const std::string none;
    if (index < 0 || index >= listCount())
        return none;
    return m_names[static_cast<std::size_t>(index)];
}

bool FileView::passes(const FileEntry& entry) const
{
    const bool carriesNone = !entry.hidden && !entry.readOnly && !entry.system && !entry.protectedFile;
    if (carriesNone)
        return m_switches.normal;
    return (!entry.hidden || m_switches.hidden) && (!entry.readOnly || m_switches.readOnly) && (!entry.system || m_switches.system)
        && (!entry.protectedFile || m_switches.protectedFiles);
}

void FileView::refilter()
{
    m_names.clear();
    for (const FileEntry& entry : m_listing->files) {
        const std::string_view name = m_listing->nameOf(entry);
        if (passes(entry) && m_pattern.matches(name))
            m_names.emplace_back(name);
    }
    if (m_changed)
        m_changed();
}

} // namespace corvasel
