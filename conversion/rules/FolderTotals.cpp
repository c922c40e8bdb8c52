/*
 * Sums files and bytes up the tree: m_totals grows in entry order, and m_open stacks indexes into
 * it. Counting must end before next() is used, since a folder's sum is final only after its
 * leave().
 */
#include "FolderTotals.h"

namespace corvasel {

void FolderTotals::clear()
{
    m_totals.clear();
    m_open.clear();
    m_next = 0;
}

void FolderTotals::enter()
{
    m_open.push_back(m_totals.size());
    m_totals.emplace_back();
}

void FolderTotals::leave(std::int64_t files, std::uint64_t bytes)
{
    if (m_open.empty())
        return;
    FolderDetails& totals = m_totals[m_open.back()];
    m_open.pop_back();
    totals.files += files;
    totals.bytes += bytes;
    // The subfolders have already added their sums here, so passing the total one level up reaches
    // every ancestor.
    if (!m_open.empty()) {
        FolderDetails& around = m_totals[m_open.back()];
        around.files += totals.files;
        around.bytes += totals.bytes;
    }
}

FolderDetails FolderTotals::next()
{
    // A folder the counting walk did not meet (the tree changed) has none.
    return m_next < m_totals.size() ? m_totals[m_next++] : FolderDetails{};
}

} // namespace corvasel
