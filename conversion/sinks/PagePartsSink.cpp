/*
 * Forwards the walk's events to the page parts in the order they come; whether files carry details
 * is fixed at construction.
 */
#include "PagePartsSink.h"

#include "output/parts/PageParts.h"

namespace corvasel {

PagePartsSink::PagePartsSink(PageParts& parts, bool details)
    : m_parts(parts)
    , m_details(details)
{
}

void PagePartsSink::beginFolder(const FolderBegun& folder) { m_parts.beginFolder(folder.level, folder.leafName); }

void PagePartsSink::addFile(const FileListed& file)
{
    // The modification time is turned into text only when details are wanted.
    if (m_details)
        m_parts.addFile(file.name, file.link, FileDetails{file.size, m_timestamps.text(file.modified)});
    else
        m_parts.addFile(file.name, file.link);
}

void PagePartsSink::endFolder() { m_parts.endFolder(); }

} // namespace corvasel
