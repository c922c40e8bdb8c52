#include "PageParts.h"

namespace corvasel {

PageParts::PageParts(const PartFolder& folder, bool details, PartLimits limits)
    : m_details(details)
    , m_limits(limits)
    , m_writer(folder)
{
    if (m_limits.entriesPerPart == 0)
        m_limits.entriesPerPart = 1;
    if (m_limits.entriesPerPack == 0)
        m_limits.entriesPerPack = 1;
}

std::string PageParts::PackFileName(std::int64_t pack) { return std::to_string(pack) + ".js"; }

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
    const bool carried = done.level == 1 && done.packs.empty() && done.entries > 0 && done.entries <= m_limits.pageEntries - m_pageEntries;
    if (carried)
        m_pageEntries += done.entries;
    else if (done.entries > 0)
        writePart(done);
    if (m_open.empty()) {
        appendFolderStatements(m_page, done, carried);
        return;
    }
    OpenFolder& parent = m_open.back();
    parent.totals.files += done.totals.files;
    parent.totals.bytes += done.totals.bytes;
    std::string statements;
    appendFolderStatements(statements, done, false);
    addEntry(parent, statements);
}

void PageParts::finish()
{
    if (m_packEntries > 0)
        writePack();
    m_writer.finish();
}

void PageParts::addEntry(OpenFolder& folder, std::string_view statements)
{
    if (folder.partEntries == m_limits.entriesPerPart)
        writePart(folder);
    folder.text += statements;
    ++folder.entries;
    ++folder.partEntries;
}

// A part goes whole into the pack under way, which is handed over first
// where the part would take it past its bound, and once it is full.
void PageParts::writePart(OpenFolder& folder)
{
    if (m_packEntries > 0 && m_packEntries + folder.partEntries > m_limits.entriesPerPack)
        writePack();
    m_pack += "treePart(" + std::to_string(folder.id) + ", " + std::to_string(folder.packs.size()) + ", " + std::to_string(folder.level)
        + ", function () {\r\n";
    m_pack += folder.text;
    m_pack += "})\r\n";
    folder.packs.push_back(m_packNumber);
    m_packEntries += folder.partEntries;
    folder.partEntries = 0;
    folder.text.clear(); // kept with its room for the next part
    if (m_packEntries >= m_limits.entriesPerPack)
        writePack();
}

void PageParts::writePack()
{
    std::string text;
    text.reserve(m_pack.size());
    text.swap(m_pack); // the next pack starts with the room this one needed
    m_writer.write(PackFileName(m_packNumber), std::move(text));
    ++m_packNumber;
    m_packEntries = 0;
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
    out += "insPart(aux" + std::to_string(folder.level) + ", " + std::to_string(folder.id) + ", [";
    for (std::size_t k = 0; k < folder.packs.size(); ++k) {
        if (k > 0)
            out += ", ";
        out += std::to_string(folder.packs[k]);
    }
    out += "], " + std::to_string(folder.entries) + ")\r\n";
    if (carried)
        out += folder.text;
}

} // namespace corvasel
