/*
 * Builds the folder records of a listing from a walk of enter, add and leave calls. Open folders
 * form a stack, and a folder's record is written when it is left, so children reach the store
 * before the parent that holds their places. The root's record stays in memory until finish()
 * decides whether it is needed.
 */
#include "TreeBuilder.h"

#include "ListingStore.h"

#include <algorithm>
#include <stdexcept>

namespace corvasel {

TreeBuilder::TreeBuilder(ListingStore& store)
    : m_store(store)
{
}

TreeBuilder::Open& TreeBuilder::current()
{
    if (m_open.empty())
        throw std::logic_error("no folder of the listing is open");
    return m_open.back();
}

void TreeBuilder::enterRoot() { m_open.push_back({}); }

void TreeBuilder::enterFolder(std::string name)
{
    // Called for its check alone: a folder needs an open one to go into.
    current();
    m_open.push_back({std::move(name), {}, {}, false, {}});
}

void TreeBuilder::declareFolder(std::string name) { current().declared.push_back(std::move(name)); }

void TreeBuilder::addFile(std::string name, std::uint64_t size, std::int64_t modified, bool timeKnown)
{
    current().record.files.push_back({std::move(name), size, modified, timeKnown});
    ++m_files;
}

void TreeBuilder::addUnopened(std::string name, std::string reason)
{
    current().record.unopened.push_back({std::move(name), std::move(reason)});
    ++m_folders;
}

void TreeBuilder::markUnopened(std::string reason)
{
    Open& folder = current();
    folder.unopened = true;
    folder.reason = std::move(reason);
}

void TreeBuilder::leaveFolder()
{
    Open folder = std::move(current());
    m_open.pop_back();
    // Declared folders get an empty place, which reads back as a folder without entries.
    for (std::string& name : folder.declared)
        folder.record.subfolders.push_back({std::move(name), {}});
    // An entered folder's place comes first, so that it stays where a name is twice.
    std::stable_sort(folder.record.subfolders.begin(), folder.record.subfolders.end(),
                     [](const FolderRecord::Subfolder& a, const FolderRecord::Subfolder& b) { return a.place.length > b.place.length; });
    folder.record.putInOrder();
    if (m_open.empty()) {
        m_rootRecord = std::move(folder.record);
        return;
    }
    Open& parent = m_open.back();
    // The parent keeps the name and the reason; the folder's own record is not written.
    if (folder.unopened) {
        parent.record.unopened.push_back({std::move(folder.name), std::move(folder.reason)});
        ++m_folders;
        return;
    }
    RecordPlace place;
    // An empty folder costs no bytes in the store, as its place of length 0 says enough.
    if (!folder.record.empty()) {
        const std::string bytes = folder.record.encoded();
        // A record of 120 bytes appended at 300 gets the place {300, 120}.
        place = {m_store.append(bytes), bytes.size()};
    }
    parent.record.subfolders.push_back({std::move(folder.name), place});
    ++m_folders;
}

TreeBuilder::Top TreeBuilder::finish(bool oneTopAlone)
{
    // Folders still open are closed from the innermost outwards, the root last, which sets
    // m_rootRecord.
    while (!m_open.empty())
        leaveFolder();
    Top top;
    // The single folder is already stored, or empty, so its place serves as the top and the root's
    // record is dropped.
    if (oneTopAlone && m_rootRecord.subfolders.size() == 1 && m_rootRecord.files.empty() && m_rootRecord.unopened.empty()) {
        top = {m_rootRecord.subfolders.front().place, m_rootRecord.subfolders.front().name};
    } else {
        const std::string bytes = m_rootRecord.encoded();
        top.place = {m_store.append(bytes), bytes.size()};
    }
    // Must follow the last append, or reads would miss the records still in memory.
    m_store.flush();
    return top;
}

} // namespace corvasel
