#pragma once

#include "BucketEncoder.h"
#include "BucketFiles.h"
#include "base/FileHandle.h"
#include "NameSink.h"
#include "PairLists.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

class PartFolder;

// How the index is cut into parts and how much of it waits in memory.
struct NameIndexLimits {
    std::size_t nodesPerPart = 16384;
    // Few, so that the names above a result cost a small file or two.
    std::size_t foldersPerPart = 512;
    // The bucket count is chosen so that a bucket holds about this many.
    std::size_t postingsPerBucket = 24576;
    // Postings kept before every bucket's are appended to its file.
    std::size_t pendingPostings = std::size_t{1} << 20;
    // A bucket's file ends, and its next begins, once it holds about this
    // many characters of nodes: a query loads the few files of each bucket
    // that cover the nodes it checks, not the whole list.
    std::size_t chunkCharacters = 8192;
    // The nodes a character or pair lists in its group's file before it
    // has a list of its own (PairLists).
    std::size_t inlineNodes = 16;
    // Characters and pairs told apart, at most.
    std::size_t pairKeys = std::size_t{1} << 17;
    // The captions a file of captions holds.
    std::size_t captionNodes = 256;
    // The text of the chunks under way that each kind of list keeps before
    // it goes to their files.
    std::size_t heldCharacters = std::size_t{4} << 20;
};

// The search's index of a split page's names, written beside its parts as
// the walk goes, so that a query loads only the few files that can hold its
// matches. Every entry of the tree is a node numbered in tree order (the
// root is 0, a folder comes before its entries, a folder's subfolders before
// its files), the order in which the search lists what it finds.
//
// Each trigram (three characters) of an entry's caption, folded, hashes to
// one of BUCKETS buckets, which list in tree order the nodes with a trigram
// of that hash, and so does each run of four characters to as many buckets
// of its own (numbers, whose trigrams most names share, differ there); each
// character and each pair of characters that follow one
// another has its exact list (PairLists). A query takes the nodes that the
// rarest of its lists all hold, then checks them against the captions
// themselves, but for a query of one character or one pair, whose list
// holds its results. All files are plain scripts of ASCII:
//
//   searchIndex({buckets: 512, nodes: 1000001, folders: 50000,
//                nodesPerPart: 16384, foldersPerPart: 512, entriesPerPart: 2000,
//                captionNodes: 256, chunks: "NUMBERS", quadChunks: "NUMBERS"})
//                                                   in "index.js"
//   searchBucket(B, C, FIRST, K, "BITS", COUNT)     in "sB.C.js"
//   searchQuad(B, C, FIRST, K, "BITS", COUNT)       in "uB.C.js"
//   searchPairs({groups: 64, inline: 16, overflow: 0, chunks: ""})   in "pairs.js"
//   searchNodes(P, "NUMBERS")                       in "nP.js"
//   searchFolders(P, "NUMBERS", "NAMES")            in "fP.js"
//   searchCaptions(S, "CAPTIONS")                   in "cS.js"
//
// with the files of PairLists. The buckets and their chunks are as
// BucketFiles writes them. NUMBERS are
// numbers in base 32, the low digits first, a digit "A".."Z" "a".."f"
// ending a number and "g".."z" "0".."9" "-" "_" going on to the next digit.
//
// The nodes' file P says where the nodes from P * nodesPerPart on stand, in
// runs of nodes that follow one another in one folder: the folder's number
// (ID of the folder parts, 0 for the root) as the difference from the run
// before (zig-zag: 2d for d >= 0, -2d - 1 below), the first node's position
// among that folder's entries, and the run's length. The folders' file P
// gives, from folder P * foldersPerPart on (from 1 in file 0), each
// folder's parent as the difference of their numbers and the folder's
// position among its parent's entries, and in NAMES each folder's name as
// its caption shows it, one a line. A position's part of a folder is the
// position divided by entriesPerPart (the page finds that part's pack by
// the folder's insPart). The captions' file S holds, one a
// line, the text each caption shows (a folder's in braces) of the nodes
// from S * captionNodes on (from 1 in file 0): what a result's row shows
// and its check reads, without the folder's part. These two files hold
// text as the parts do, in Big5, with \uXXXX for a character Big5 cannot
// carry.
class NameIndex final : public NameSink {
public:
    // The rule that folds a character's letter case.
    using CaseFold = char32_t (*)(char32_t);

    // stop is what the index's writes ask when a signal interrupts a call;
    // none means the folder's own, for an index on the run's thread.
    NameIndex(const PartFolder& folder, CaseFold fold, std::size_t entriesPerPart, NameIndexLimits limits = {}, StopCheck stop = {});

    // Sets the bucket count for about so many entries; before the first.
    void expectEntries(std::uint64_t entries);

    // The entries in the order PageParts meets them; id is the folder's number.
    void beginFolder(std::int64_t id, std::string_view leafName) override;
    void addFile(std::string_view name) override;
    void endFolder() override;

    // Writes every file's end and the index's description. Throws
    // std::system_error, or Stopped, as PartFolder does.
    void finish();

    std::uint32_t bucketCount() const { return m_bucketCount; }

    // The bucket of a trigram of folded characters, and the hash of a pair
    // (b 0 for a character alone).
    static std::uint32_t TrigramHash(char32_t a, char32_t b, char32_t c);
    // The bucket of four characters that follow one another, among as many.
    static std::uint32_t QuadHash(char32_t a, char32_t b, char32_t c, char32_t d);
    static std::uint32_t PairHash(char32_t a, char32_t b);
    // A caption's characters as the index compares them, folded in place.
    static void FoldForIndex(std::u32string& shown, CaseFold fold);

private:
    struct OpenFolder {
        std::int64_t id = 0;
        std::uint32_t entries = 0;
    };
    struct Run {
        std::int64_t folder = 0;
        std::uint32_t position = 0;
        std::uint32_t length = 0;
    };
    void addEntry(std::int64_t folder, std::uint32_t position);
    void addNode(std::int64_t folder, std::uint32_t position);
    void addPostings();
    void endRun();
    void writeNodesPart();
    void addFolder(std::int64_t id, std::int64_t parent, std::uint32_t position, std::string_view leafName);
    void writeFoldersPart();
    void addCaption();
    void writeCaptions();
    void chooseBuckets(std::uint64_t entries);

    const PartFolder& m_folder;
    StopCheck m_stop;
    CaseFold m_fold;
    std::size_t m_entriesPerPart;
    NameIndexLimits m_limits;

    std::vector<OpenFolder> m_open;
    std::uint32_t m_topEntries = 0;
    std::uint32_t m_lastNode = 0;
    std::int64_t m_lastFolder = 0;

    Run m_run;
    std::int64_t m_lastRunFolder = 0;
    std::string m_nodes; // the nodes' file under way
    std::uint32_t m_nodesPart = 0;

    std::string m_folders; // the folders' file under way
    std::string m_folderNames;
    std::uint32_t m_foldersPart = 0;

    std::string m_captions; // the captions' file under way
    std::uint32_t m_captionsFile = 0;
    std::size_t m_captionCount = 0;

    std::uint32_t m_bucketCount = 0;
    BucketFiles m_trigrams;
    BucketFiles m_quads;
    PairLists m_pairs;
    std::u32string m_text; // the entry's caption under way
    // Last: its thread, which writes the buckets above, ends before they go.
    BucketEncoder m_encoder;
};

} // namespace corvasel
