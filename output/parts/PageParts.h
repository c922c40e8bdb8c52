#pragma once

#include "PartWriter.h"
#include "output/page/Statements.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

class LinkPrefix;
class PartFolder;

// How a split page is cut into parts.
struct PartLimits {
    // A folder's entries go to parts of at most this many, so that a folder
    // of very many files is loaded a part at a time as the reader scrolls,
    // and a search that checks a few of its names loads one small part.
    std::size_t entriesPerPart = 5000;
    // The entries the page carries itself: a top folder's, where they fit.
    std::size_t pageEntries = 2000;
};

// The statements of a split page (--split), as the walk meets the folders.
// The page carries the root and the top folders; each folder's entries (its
// subfolders, then its files) go to parts of their own, written as soon as
// the folder is done, so that no more of the tree is held than the folders
// open on the walk's path. A part is a plain script in Big5:
//
//   treePart(ID, K, L, function () {
//   aux3 = insFld(aux2, gFld("{Img}", "javascript:undefined"))
//   insPart(aux3, 18, 1, 4)
//   insDoc(aux2, gLnk("B", "a.txt", "a.txt"))
//   })
//
// ID numbers the folder (in the order the walk enters folders), K is the
// part's place among the folder's parts, L the folder's level: the page sets
// auxL to the folder before it runs the function. The statements are those of
// the one page. "insPart(node, ID, PARTS, ENTRIES)" says that a folder's
// ENTRIES entries are in PARTS parts, "ID.js" and then "ID.K.js"; PARTS is 0
// for a folder whose entries the page itself carries. A folder without
// entries has no part and no insPart.
//
// The parts are encoded and written by a PartWriter, beside the walk; a
// write's error comes out of a later call here. Once a top folder is done
// every part is on its file, so a page that names them can be put in place.
class PageParts {
public:
    PageParts(const PartFolder& folder, bool details, PartLimits limits = {});

    void beginFolder(std::int64_t level, std::string_view leafName);
    // A file of the folder entered last, after its subfolders are done.
    void addFile(std::string_view name, const LinkPrefix& link);
    void addFile(std::string_view name, const LinkPrefix& link, const FileDetails& details);
    // Writes what is left of the folder's parts; for a top folder, waits
    // until every part is written. Throws the first error of a part's write.
    void endFolder();

    // The statements the page carries, once every top folder is done.
    const std::string& pageStatements() const { return m_page; }

    static std::string PartFileName(std::int64_t id, std::size_t part);

private:
    struct OpenFolder {
        std::int64_t id = 0;
        std::int64_t level = 0;
        std::string leafName;
        FolderDetails totals;
        std::size_t entries = 0;
        std::size_t parts = 0; // written so far
        std::string text;      // the part under way, UTF-8
    };

    void addEntry(OpenFolder& folder, std::string_view statements);
    void writePart(OpenFolder& folder);
    void appendFolderStatements(std::string& out, const OpenFolder& folder, bool carried) const;

    bool m_details;
    PartLimits m_limits;
    std::int64_t m_lastId = 0;
    std::size_t m_pageEntries = 0;
    std::vector<OpenFolder> m_open;
    std::string m_statement;
    std::string m_page;
    PartWriter m_writer; // last: its thread ends before the rest goes
};

} // namespace corvasel
