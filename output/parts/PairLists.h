#pragma once

#include "base/FileHandle.h"
#include "BucketFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvasel {

class PartFolder;

// The exact lists of the search's index: for each character of the
// captions (folded) and each pair of characters that follow one another,
// the nodes that hold it, in tree order, so that a query of one or two
// characters finds its results and their count without checking a caption.
//
// A character alone is the key (c, 0). A key with few nodes lists them in
// its group's file; one with more has a list of its own, in chunks as
// BucketFiles writes them. Keys are grouped by their hash (the pairs' hash
// of NameIndex), so that a query loads one small file a key:
//
//   searchKeys(G, "NUMBERS")                      in "kG.js"
//   searchList(L, C, FIRST, K, "BITS", COUNT)     in "qL.C.js"
//   searchOverflow(B, C, FIRST, K, "BITS", COUNT) in "xB.C.js"
//
// NUMBERS give, key by key, its two characters, its count, then, for a
// count up to INLINE, its nodes (the first, then each as the difference
// from the one before), else its list's number L and that list's table
// (chunks, count, each chunk's first as the difference from the one
// before). The memory is bounded: past so many keys, a new key's nodes go to
// the overflow's buckets by its hash, which list nodes with any such key
// (a query checks them against the captions); the description says
// whether any key went there.
class PairLists {
public:
    struct Limits {
        // Keys told apart, at most.
        std::size_t keys = std::size_t{1} << 17;
        // The nodes a key lists in its group's file.
        std::size_t inlineNodes = 16;
        // About so many keys a group's file holds.
        std::size_t keysPerGroup = 64;
        std::uint32_t overflowBuckets = 1024;
        BucketFiles::Limits files;
    };

    // The lists are written by encoder's jobs; stop is what the groups'
    // writes ask when a signal interrupts a call.
    PairLists(const PartFolder& folder, BucketEncoder& encoder, Limits limits, StopCheck stop);

    // Adds node to the list of (a, b); nodes come in tree order. Throws what
    // PartFolder throws.
    void add(char32_t a, char32_t b, std::uint32_t node);
    // Writes the lists' ends and the groups' files.
    void finish();
    // The description's members: "groups: G, inline: N, overflow: B, chunks: "TABLE"".
    std::string description() const;

private:
    struct Key {
        char32_t a = 0;
        char32_t b = 0;
    };

    std::int64_t findOrAdd(char32_t a, char32_t b, std::uint32_t hash);
    void promote(std::size_t key);
    std::uint32_t groupCount() const;
    std::string groupText(const std::vector<std::uint32_t>& keys) const;

    const PartFolder& m_folder;
    StopCheck m_stop;
    Limits m_limits;
    // Open addressing: each slot holds a key's number plus one, or 0.
    std::vector<std::uint32_t> m_slots;
    std::vector<Key> m_keys;
    std::vector<std::uint32_t> m_counts;
    std::vector<std::uint32_t> m_last;   // the last node added, 0 for none
    std::vector<std::int32_t> m_listOf;  // the key's own list, or -1
    std::vector<std::uint32_t> m_inline; // inlineNodes a key
    BucketFiles m_lists;
    BucketFiles m_overflow;
    bool m_overflowed = false;
};

} // namespace corvasel
