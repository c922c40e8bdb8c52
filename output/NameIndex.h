#pragma once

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
    std::size_t foldersPerPart = 4096;
    // The bucket count is chosen so that a bucket holds about this many.
    std::size_t postingsPerBucket = 24576;
    // Postings kept before every bucket's are appended to its file.
    std::size_t pendingPostings = std::size_t{1} << 22;
    // A bucket's file ends, and its next begins, once it holds about this
    // many characters of nodes: a query loads the few files of each bucket
    // that cover the nodes it checks, not the whole list.
    std::size_t chunkCharacters = 8192;
};

// The search's index of a split page's names, written beside its parts as
// the walk goes, so that a query loads only the few files that can hold its
// matches. Every entry of the tree is a node numbered in tree order (the
// root is 0, a folder comes before its entries, a folder's subfolders before
// its files), the order in which the search lists what it finds.
//
// Each trigram (three characters) of an entry's caption, folded, hashes to
// one of BUCKETS buckets. A bucket lists, in tree order, the nodes with a
// trigram of that hash, in chunks of files that follow one another; the
// query takes the nodes that every one of its trigrams' buckets lists, then
// checks them against the captions themselves. All files are plain scripts
// of ASCII:
//
//   searchIndex({buckets: 512, nodes: 1000001, folders: 50000,
//                nodesPerPart: 16384, foldersPerPart: 4096, entriesPerPart: 5000,
//                chunks: "NUMBERS"})
//   searchBucket(B, C, FIRST, K, "BITS", COUNT)    in "sB.C.js"
//   searchNodes(P, "NUMBERS")                      in "nP.js"
//   searchFolders(P, "NUMBERS")                    in "fP.js"
//
// The chunks' NUMBERS give, bucket by bucket, how many chunks it has, how
// many nodes they list together and each chunk's first node as the
// difference from the chunk's before (the first from 0); a bucket without
// nodes has no file. Chunk C of bucket B lists COUNT nodes from FIRST on:
// BITS is the nodes after the first as the differences from one to the
// next less one, each a Rice code with K low bits, six bits to a character
// of "A-Za-z0-9-_", first bit highest. NUMBERS are numbers in base 32, the
// low digits first, a digit "A".."Z" "a".."f" ending a number and "g".."z"
// "0".."9" "-" "_" going on to the next digit.
//
// The nodes' file P says where the nodes from P * nodesPerPart on stand, in
// runs of nodes that follow one another in one folder: the folder's number
// (ID of the folder parts, 0 for the root) as the difference from the run
// before (zig-zag: 2d for d >= 0, -2d - 1 below), the first node's position
// among that folder's entries, and the run's length. The folders' file P
// gives, from folder P * foldersPerPart on (from 1 in file 0), each
// folder's parent as the difference of their numbers and the folder's
// position among its parent's entries. A position's part of a folder is the
// position divided by entriesPerPart.
class NameIndex {
public:
    // The rule that folds a character's letter case.
    using CaseFold = char32_t (*)(char32_t);

    NameIndex(const PartFolder& folder, CaseFold fold, std::size_t entriesPerPart, NameIndexLimits limits = {});

    // Sets the bucket count for about so many entries; before the first.
    void expectEntries(std::uint64_t entries);

    // The entries in the order PageParts meets them; id is the folder's number.
    void beginFolder(std::int64_t id, std::string_view leafName);
    void addFile(std::string_view name);
    void endFolder();

    // Writes every file's end and the index's description. Throws
    // std::system_error, or OutputStopped, as PartFolder does.
    void finish();

    std::uint32_t bucketCount() const { return m_bucketCount; }

    // The bucket of a trigram of folded characters.
    static std::uint32_t TrigramHash(char32_t a, char32_t b, char32_t c);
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
    struct Bucket {
        std::vector<std::uint32_t> pending;
        std::vector<std::uint32_t> firsts; // each chunk's first node
        std::uint64_t count = 0;
        std::uint32_t last = 0;
        // The chunk under way: its nodes so far, whether its file is made,
        // its Rice parameter (chosen from the nodes that open it), the
        // characters it holds and the bits not yet a character.
        std::uint32_t chunkCount = 0;
        bool chunkWritten = false;
        int riceBits = 0;
        std::size_t characters = 0;
        std::uint32_t bits = 0;
        int bitCount = 0;
    };

    void addEntry(std::int64_t folder, std::uint32_t position);
    void addNode(std::int64_t folder, std::uint32_t position);
    void addPostings();
    void endRun();
    void writeNodesPart();
    void addFolder(std::int64_t id, std::int64_t parent, std::uint32_t position);
    void writeFoldersPart();
    void flushBuckets();
    void flushBucket(std::uint32_t index);
    void openChunk(std::uint32_t index, std::size_t from);
    void addToChunk(Bucket& bucket, std::uint32_t node);
    void endChunk(std::uint32_t index);
    void putBit(Bucket& bucket, std::uint32_t bit);
    void writeChunkText(std::uint32_t index);
    std::string chunkTable() const;
    void chooseBuckets(std::uint64_t entries);

    const PartFolder& m_folder;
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
    std::uint32_t m_foldersPart = 0;

    std::uint32_t m_bucketCount = 0;
    std::vector<Bucket> m_buckets;
    std::size_t m_pending = 0;
    std::u32string m_text; // the entry's caption under way
    std::vector<std::uint32_t> m_nameBuckets;
    std::string m_bytes;
};

} // namespace corvasel
