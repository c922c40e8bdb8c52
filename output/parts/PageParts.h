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
    std::size_t entriesPerPart = 2000;
    // The entries the page carries itself: a top folder's, where they fit.
    std::size_t pageEntries = 2000;
    // Consecutive parts share a pack file of about so many entries, so that
    // a run creates few files however many small folders the tree has; a
    // part never spans two packs, so a pack holds at most the larger of
    // this and entriesPerPart.
    std::size_t entriesPerPack = 2000;
};

// The statements of a split page (--split), as the walk meets the folders.
// The page carries the root and the top folders; each folder's entries (its
// subfolders, then its files) go to parts, each part as soon as it is full
// or its folder is done, so that no more of the tree is held than the
// folders open on the walk's path and the pack under way. A part is a call:
//
//   treePart(ID, K, L, function () {
//   aux3 = insFld(aux2, gFld("{Img}", "javascript:undefined"))
//   insPart(aux3, 18, [4], 4)
//   insDoc(aux2, gLnk("B", "a.txt", "a.txt"))
//   })
//
// ID numbers the folder (in the order the walk enters folders), K is the
// part's place among the folder's parts, L the folder's level: the page sets
// auxL to the folder before it runs the function. The statements are those of
// the one page. Parts follow one another, in the order they are done, in
// packs: plain scripts in Big5 named "N.js", N from 0, of about
// entriesPerPack entries each, so that neighbouring folders come in one
// file. A pack's calls only hand the parts over; the page runs the part of
// the folder it opens. "insPart(node, ID, [N0, N1, ...], ENTRIES)" says that
// a folder's ENTRIES entries are in as many parts as the list has packs,
// part K in pack NK; the list is empty for a folder whose entries the page
// itself carries. A folder without entries has no part and no insPart.
//
// The packs are encoded and written by a PartWriter, beside the walk; a
// write's error comes out of a later call here. Once finish() returns every
// pack is on its file, so a page that names them can be put in place.
class PageParts {
public:
    PageParts(const PartFolder& folder, bool details, PartLimits limits = {});

    void beginFolder(std::int64_t level, std::string_view leafName);
    // A file of the folder entered last, after its subfolders are done.
    void addFile(std::string_view name, const LinkPrefix& link);
    void addFile(std::string_view name, const LinkPrefix& link, const FileDetails& details);
    // Hands over what is left of the folder's parts. Throws the first error
    // of a pack's write.
    void endFolder();
    // Writes the last pack and waits until every pack is on its file, once
    // every top folder is done. Throws the first error of a pack's write.
    void finish();

    // The statements the page carries, once every top folder is done.
    const std::string& pageStatements() const { return m_page; }

    static std::string PackFileName(std::int64_t pack);

private:
    struct OpenFolder {
        std::int64_t id = 0;
        std::int64_t level = 0;
        std::string leafName;
        FolderDetails totals;
        std::size_t entries = 0;
        std::size_t partEntries = 0;     // in the part under way
        std::vector<std::int64_t> packs; // of the parts handed over so far
        std::string text;                // the part under way, UTF-8
    };

    void addEntry(OpenFolder& folder, std::string_view statements);
    void writePart(OpenFolder& folder);
    void writePack();
    void appendFolderStatements(std::string& out, const OpenFolder& folder, bool carried) const;

    bool m_details;
    PartLimits m_limits;
    std::int64_t m_lastId = 0;
    std::size_t m_pageEntries = 0;
    std::vector<OpenFolder> m_open;
    std::int64_t m_packNumber = 0;
    std::size_t m_packEntries = 0;
    std::string m_pack; // the pack under way, UTF-8
    std::string m_statement;
    std::string m_page;
    PartWriter m_writer; // last: its thread ends before the rest goes
};

} // namespace corvasel
