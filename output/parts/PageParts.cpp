#include "PageParts.h"

namespace corvasel {

PageParts::PageParts(const PartFolder& folder, bool details, PartLimits limits)
    : m_details(details)
    , m_limits(limits)
    , m_writer(folder)
{
    if (m_limits.entriesPerPart == 0)
        m_limits.entriesPerPart = 1;
}

std::string PageParts::PartFileName(std::int64_t id, std::size_t part)
{
    std::string name = std::to_string(id);
    if (part > 0)
        name += "." + std::to_string(part);
    return name + ".js";
}

void PageParts::beginFolder(std::int64_t level, std::string_view leafName)
{
    OpenFolder folder;
    folder.id = ++m_lastId;
    folder.level = level;
    folder.leafName = leafName;
    m_open.push_back(std::move(folder));
}

void PageParts::addFile(std::string_view name, const LinkPrefix& link)
{
    OpenFolder& folder = m_open.back();
    m_statement.clear();
    AppendDocumentStatement(m_statement, folder.level, name, link);
    ++folder.totals.files;
    addEntry(folder, m_statement);
}

void PageParts::addFile(std::string_view name, const LinkPrefix& link, const FileDetails& details)
{
    OpenFolder& folder = m_open.back();
    m_statement.clear();
    AppendDocumentStatement(m_statement, folder.level, name, link, details);
    ++folder.totals.files;
    folder.totals.bytes += details.bytes;
    addEntry(folder, m_statement);
}

void PageParts::endFolder()
{
    OpenFolder done = std::move(m_open.back());
    m_open.pop_back();
    // A top folder whose entries fit what is left of the page's budget comes
    // with the page: its first rows need no part.
    const bool carried = done.level == 1 && done.parts == 0 && done.entries > 0 && done.entries <= m_limits.pageEntries - m_pageEntries;
    if (carried)
        m_pageEntries += done.entries;
    else if (done.entries > 0)
        writePart(done);
    if (m_open.empty()) {
        appendFolderStatements(m_page, done, carried);
        m_writer.finish();
        return;
    }
    OpenFolder& parent = m_open.back();
    parent.totals.files += done.totals.files;
    parent.totals.bytes += done.totals.bytes;
    std::string statements;
    appendFolderStatements(statements, done, false);
    addEntry(parent, statements);
}

void PageParts::addEntry(OpenFolder& folder, std::string_view statements)
{
    if (folder.entries > 0 && folder.entries % m_limits.entriesPerPart == 0)
        writePart(folder);
    folder.text += statements;
    ++folder.entries;
}

void PageParts::writePart(OpenFolder& folder)
{
    std::string text
        = "treePart(" + std::to_string(folder.id) + ", " + std::to_string(folder.parts) + ", " + std::to_string(folder.level) + ", function () {\r\n";
    text.reserve(text.size() + folder.text.size() + 4);
    text += folder.text;
    text += "})\r\n";
    m_writer.write(PartFileName(folder.id, folder.parts), std::move(text));
    ++folder.parts;
    folder.text.clear(); // kept with its room for the next part
}

// The folder's own statement (with its totals for the details column), then
// where its entries are: in its parts, or, carried, right here.
void PageParts::appendFolderStatements(std::string& out, const OpenFolder& folder, bool carried) const
{
    if (m_details)
        AppendFolderStatement(out, folder.level, folder.leafName, folder.totals);
    else
        AppendFolderStatement(out, folder.level, folder.leafName);
    if (folder.entries == 0)
        return;
    out += "insPart(aux" + std::to_string(folder.level) + ", " + std::to_string(folder.id) + ", " + std::to_string(carried ? 0 : folder.parts) + ", "
        + std::to_string(folder.entries) + ")\r\n";
    if (carried)
        out += folder.text;
}

} // namespace corvasel
