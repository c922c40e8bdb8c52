/*
 * Narrows one folder's listing to the files that pass the pattern and the attribute switches,
 * holding them as indexes into the shared listing instead of copied names. A path change lands in
 * the two-argument setPath, which reuses or builds the top entry of the m_filtered stack; a
 * pattern or switch change goes through refilter, which works on the listing in hand without
 * reading the folder again. Both end in showFiltered, which publishes the top entry's indexes and
 * then calls the change handler.
 */
#include "FileView.h"

#include "conversion/disk/FolderSource.h"
#include "conversion/rules/FolderPaths.h"

namespace corvasel {

namespace {

// One shared empty list, so that m_shown and m_heldBack are non-null from construction on and the
// counts can dereference them.
const auto NoFiles = std::make_shared<const std::vector<std::uint32_t>>();

} // namespace

FileView::FileView(FolderSource& reader)
    : m_reader(reader)
    , m_listing(std::make_shared<const DirectoryListing>())
    , m_shown(NoFiles)
    , m_heldBack(NoFiles)
{
}

void FileView::setPath(const std::string& path) { setPath(path, m_reader.read(path)); }

void FileView::setPath(const std::string& path, ListingPtr listing)
{
    m_listing = std::move(listing);
    m_path = path;
    // Only the folders above this one stay; this one's files are reused when
    // they were filtered from the very same listing.
    while (!m_filtered.empty() && (m_filtered.back().path.empty() || !IsAtOrBelow(path, m_filtered.back().path)))
        m_filtered.pop_back();
    // Compares listing pointers, not contents: another listing object for the same folder is
    // filtered anew even when its files are equal. With /a, /a/b and /a/b/c stacked, a return to
    // /a/b drops /a/b/c and keeps /a/b if its listing is the same object.
    if (!m_filtered.empty() && m_filtered.back().path == path && m_filtered.back().listing != m_listing)
        m_filtered.pop_back();
    if (m_filtered.empty() || m_filtered.back().path != path) {
        m_filtered.push_back({path, m_listing, {}, {}});
        filter(m_filtered.back());
    }
    showFiltered();
}

void FileView::showFiltered()
{
    m_shown = m_filtered.back().shown;
    m_heldBack = m_filtered.back().heldBack;
    // Runs last, so a handler that queries the view already meets the new lists.
    if (m_changed)
        m_changed();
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

std::string_view FileView::name(std::int64_t index) const
{
    if (index < 0 || index >= listCount())
        return {};
    return m_listing->nameOf(m_listing->files[(*m_shown)[static_cast<std::size_t>(index)]]);
}

FileFigures FileView::figures(std::int64_t index) const
{
    if (index < 0 || index >= listCount() || m_listing->figures.empty())
        return {};
    // The figures run parallel to the files, so the file index taken from m_shown serves both.
    return m_listing->figures[(*m_shown)[static_cast<std::size_t>(index)]];
}

bool FileView::passes(const FileEntry& entry) const
{
    const bool carriesNone = !entry.hidden && !entry.readOnly && !entry.system && !entry.protectedFile && !entry.danglingLink;
    if (carriesNone)
        return m_switches.normal;
    return (!entry.hidden || m_switches.hidden) && (!entry.readOnly || m_switches.readOnly) && (!entry.system || m_switches.system)
        && (!entry.protectedFile || m_switches.protectedFiles) && (!entry.danglingLink || m_switches.danglingLinks);
}

// A hidden read-only file with both switches off does not count here, as convention already keeps
// it out; a plain file barred by the normal switch carries no attribute and so lands in neither
// list.
bool FileView::heldBackBySwitch(const FileEntry& entry) const
{
    const bool conventionPasses = (!entry.hidden || m_switches.hidden) && (!entry.system || m_switches.system);
    return conventionPasses
        && ((entry.readOnly && !m_switches.readOnly) || (entry.protectedFile && !m_switches.protectedFiles)
            || (entry.danglingLink && !m_switches.danglingLinks));
}

FileView::HeldBack FileView::heldBack(std::int64_t index) const
{
    if (index < 0 || index >= heldBackCount())
        return {};
    const FileEntry& entry = m_listing->files[(*m_heldBack)[static_cast<std::size_t>(index)]];
    return {m_listing->nameOf(entry), entry.readOnly && !m_switches.readOnly, entry.protectedFile && !m_switches.protectedFiles,
            entry.danglingLink && !m_switches.danglingLinks};
}

void FileView::filter(Filtered& folder) const
{
    auto shown = std::make_shared<std::vector<std::uint32_t>>();
    std::shared_ptr<std::vector<std::uint32_t>> heldBack;
    const std::vector<FileEntry>& files = folder.listing->files;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileEntry& file = files[i];
        if (passes(file)) {
            if (m_pattern.matches(folder.listing->nameOf(file)))
                shown->push_back(static_cast<std::uint32_t>(i));
        } else if (heldBackBySwitch(file) && m_pattern.matches(folder.listing->nameOf(file))) {
            if (!heldBack)
                heldBack = std::make_shared<std::vector<std::uint32_t>>();
            heldBack->push_back(static_cast<std::uint32_t>(i));
        }
    }
    folder.shown = std::move(shown);
    if (heldBack)
        folder.heldBack = std::move(heldBack);
    else
        folder.heldBack = NoFiles;
}

void FileView::refilter()
{
    // The pattern or a switch changed: what was filtered before is stale.
    m_filtered.clear();
    // The folders above are filtered again only when setPath next reaches them.
    m_filtered.push_back({m_path, m_listing, {}, {}});
    filter(m_filtered.back());
    showFiltered();
}

} // namespace corvasel
