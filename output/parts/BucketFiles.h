#pragma once

#include "base/FileHandle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvasel {

class PartFolder;

// Rising lists of numbers, one a bucket, written to the part folder as they
// grow, in chunks of files that follow one another: a query loads the few
// chunks of each bucket that cover the numbers it looks at, not the whole
// list. Chunk C of bucket B is the file "PREFIXB.C.js" of one statement,
//
//   STATEMENT(B, C, FIRST, K, "BITS", COUNT)
//
// listing COUNT numbers from FIRST on: BITS is the numbers after the first as
// the differences from one to the next less one, each a Rice code with K low
// bits (its quotient Q in unary: Q ones and a zero; from 16 on, 16 ones and
// then Q - 15 as an Elias gamma code, as many zeros as it has digits after
// its first, then its digits), six bits to a character of "A-Za-z0-9-_",
// first bit highest. The
// table (numbers as AppendNumber writes them) gives, bucket by bucket, how
// many chunks it has, how many numbers they list together and each chunk's
// first number as the difference from the chunk's before (the first from 0);
// a bucket without numbers has no file.
class BucketFiles {
public:
    struct Limits {
        // Numbers kept before every bucket's are added to its file.
        std::size_t pending = std::size_t{1} << 22;
        // A chunk ends once it holds about so many characters of numbers.
        std::size_t chunkCharacters = 8192;
    };

    // stop is what the writes ask when a signal interrupts a call: the
    // folder's own check on the run's thread, another on any other.
    BucketFiles(const PartFolder& folder, std::string prefix, std::string statement, Limits limits, StopCheck stop);

    // The bucket count, before the first number.
    void resize(std::uint32_t count);
    std::uint32_t count() const { return static_cast<std::uint32_t>(m_buckets.size()); }

    // Adds value, no lower than the bucket's numbers so far, to its list;
    // the number the bucket ends with is not added twice. Throws what
    // PartFolder throws.
    void add(std::uint32_t bucket, std::uint32_t value);
    // Writes every bucket's numbers and ends its last chunk.
    void finish();
    std::string table() const;
    // One bucket's part of the table.
    void appendTable(std::string& out, std::uint32_t bucket) const;

    // A number in base 32, the low digits first, a digit "A".."Z" "a".."f"
    // ending it and "g".."z" "0".."9" "-" "_" going on to the next digit.
    static void AppendNumber(std::string& out, std::uint64_t value);

private:
    struct Bucket {
        std::vector<std::uint32_t> pending;
        std::vector<std::uint32_t> firsts; // each chunk's first number
        std::uint64_t count = 0;           // numbers written
        std::uint32_t last = 0;            // the last written
        // The chunk under way: its numbers so far, whether its file is
        // made, its Rice parameter (chosen from the numbers that open it),
        // the characters it holds and the bits not yet a character.
        std::uint32_t chunkCount = 0;
        bool chunkWritten = false;
        int riceBits = 0;
        std::size_t characters = 0;
        std::uint64_t bits = 0;
        int bitCount = 0;
    };

    void flushAll();
    void flush(std::uint32_t index);
    void openChunk(std::uint32_t index, std::size_t from);
    void addToChunk(Bucket& bucket, std::uint32_t value);
    void endChunk(std::uint32_t index);
    void putBits(Bucket& bucket, std::uint32_t value, int count);
    void writeChunkText(std::uint32_t index);

    const PartFolder& m_folder;
    StopCheck m_stop;
    std::string m_prefix;
    std::string m_statement;
    Limits m_limits;
    std::vector<Bucket> m_buckets;
    // Each bucket's last number added, apart: most adds look only here.
    std::vector<std::int64_t> m_added;
    std::size_t m_pending = 0;
    std::string m_bytes; // the chunk's text under way
};

} // namespace corvasel
