/*
 * Turns each folder and file the walk reports into one script statement on the page, built in a
 * buffer that every call clears first. Whether totals were given decides for the whole run if
 * statements carry details.
 */
#include "PageStatementsSink.h"

#include "conversion/rules/FolderTotals.h"
#include "output/page/PageStream.h"
#include "output/page/Statements.h"

namespace corvasel {

PageStatementsSink::PageStatementsSink(PageStream& page, FolderTotals* totals)
    : m_page(page)
    , m_totals(totals)
{
}

void PageStatementsSink::beginFolder(const FolderBegun& folder)
{
    m_statement.clear();
    // next() takes no folder, so the counting walk must have met the folders in this same order.
    if (m_totals)
        AppendFolderStatement(m_statement, folder.level, folder.leafName, m_totals->next());
    else
        AppendFolderStatement(m_statement, folder.level, folder.leafName);
    m_page += m_statement;
}

void PageStatementsSink::addFile(const FileListed& file)
{
    m_statement.clear();
    if (m_totals)
        AppendDocumentStatement(m_statement, file.level, file.name, file.link, FileDetails{file.size, m_timestamps.text(file.modified)});
    else
        AppendDocumentStatement(m_statement, file.level, file.name, file.link);
    m_page += m_statement;
}

} // namespace corvasel
