#pragma once

#include "base/FileHandle.h"
#include "BucketEncoder.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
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
        // Numbers kept before every bucket's are handed to the encoder.
        std::size_t pending = std::size_t{1} << 22;
        // A chunk ends once it holds about so many characters of numbers.
        std::size_t chunkCharacters = 8192;
        // The text of the chunks under way kept, all buckets together,
        // before it is appended to their files: most files are written
        // once, whole, and few times opened.
        std::size_t heldCharacters = std::size_t{4} << 20;
    };

    // The numbers are encoded and written by encoder's jobs, which ask
    // their own stop check when a signal interrupts a write.
    BucketFiles(const PartFolder& folder, BucketEncoder& encoder, std::string prefix, std::string statement, Limits limits);

    // The bucket count, before the bucket's first number.
    void resize(std::uint32_t count);
    std::uint32_t count() const { return static_cast<std::uint32_t>(m_added.size()); }

    // Adds value, no lower than the bucket's numbers so far, to its list;
    // the number the bucket ends with is not added twice. Throws what
    // PartFolder throws, of this or an earlier batch.
    void add(std::uint32_t bucket, std::uint32_t value);
    // Writes every bucket's numbers, ends its last chunk and waits until
    // the encoder is done.
    void finish();
    // After finish(): the table, and one bucket's part of it.
    std::string table() const;
    void appendTable(std::string& out, std::uint32_t bucket) const;

    // A number in base 32, the low digits first, a digit "A".."Z" "a".."f"
    // ending it and "g".."z" "0".."9" "-" "_" going on to the next digit.
    static void AppendNumber(std::string& out, std::uint64_t value);

private:
    // What one hand-off gives the encoder: the numbers of each bucket that
    // has any, one bucket after another.
    struct Batch {
        std::uint32_t buckets = 0;
        std::vector<std::uint32_t> values;
        // Each bucket's number and the end of its numbers in values.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ends;
        bool last = false;
    };
    // On the encoder's thread, all of it.
    struct Bucket {
        std::vector<std::uint32_t> firsts; // each chunk's first number
        std::uint64_t count = 0;           // numbers written
        std::uint32_t last = 0;            // the last written
        // The chunk under way: its numbers so far, whether its file is
        // made, its Rice parameter (chosen from the numbers that open it),
        // the characters it holds, its text not yet written and the bits
        // not yet a character.
        std::uint32_t chunkCount = 0;
        bool chunkWritten = false;
        int riceBits = 0;
        std::size_t characters = 0;
        std::string text;
        std::uint64_t bits = 0;
        int bitCount = 0;
    };

    void handOver(bool last);
    void encode(const Batch& batch, const StopCheck& stop);
    void encodeBucket(std::uint32_t index, std::span<const std::uint32_t> values, const StopCheck& stop);
    void openChunk(std::uint32_t index, std::span<const std::uint32_t> values, std::size_t from);
    void addToChunk(Bucket& bucket, std::uint32_t value);
    void endChunk(std::uint32_t index, const StopCheck& stop);
    void putBits(Bucket& bucket, std::uint32_t value, int count);
    void writeChunkText(std::uint32_t index, const StopCheck& stop);

    const PartFolder& m_folder;
    BucketEncoder& m_encoder;
    std::string m_prefix;
    std::string m_statement;
    Limits m_limits;
    // The adding side: each bucket's numbers not yet handed over, and its
    // last number added, apart: most adds look only there.
    std::vector<std::vector<std::uint32_t>> m_pending;
    std::vector<std::int64_t> m_added;
    std::size_t m_pendingCount = 0;
    // The encoder's side.
    std::vector<Bucket> m_buckets;
    std::size_t m_held = 0; // the characters of the buckets' texts
};

} // namespace corvasel
