// The buckets' lists as their files hold them while the numbers still come:
// the text of the chunks under way waits in memory up to a bound, then goes
// to the files, so that memory stays flat however long a chunk grows.
#include "output/files/OutputFolder.h"
#include "output/parts/BucketEncoder.h"
#include "output/parts/BucketFiles.h"
#include "output/parts/PartFolder.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>

namespace corvasel {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempTree;

// Chunks that never fill: only the bound on what waits writes them early.
constexpr std::size_t LongChunks = std::size_t{1} << 20;

// The text of bucket 0's first chunk once the encoder has taken 3,000
// numbers, a batch each, and then once the lists are finished; "" where
// the file is not there yet.
std::pair<std::string, std::string> FirstChunk(std::size_t held)
{
    const TempTree tree;
    const OutputFolder folder{tree.root() + "/", {}};
    const PartFolder parts{folder, "page"};
    const std::string file = tree.path(parts.name() + "/s0.0.js");
    BucketEncoder encoder({});
    BucketFiles files(parts, encoder, "s", "searchBucket", {1, LongChunks, held});
    files.resize(2);
    for (std::uint32_t value = 1; value <= 3000; ++value)
        files.add(value % 7 == 0 ? 1 : 0, value);
    encoder.finish();
    std::pair<std::string, std::string> text{Exists(file) ? ReadFile(file) : "", ""};
    files.finish();
    text.second = ReadFile(file);
    return text;
}

TEST(BucketFilesTest, TheChunksTextGoesToItsFileOnceMoreThanTheBoundWaits)
{
    const auto [early, whole] = FirstChunk(100);
    // More than the bound has gone to the file, no more than it waits.
    EXPECT_GT(early.size(), whole.size() - 200) << early;
    EXPECT_EQ(whole.rfind(early, 0), 0U) << "the file goes on from what it held";
    EXPECT_EQ(whole.substr(whole.size() - 2), "\r\n");
    // Within the bound, the file is written once, whole, at the chunk's end.
    const auto [none, same] = FirstChunk(LongChunks);
    EXPECT_EQ(none, "");
    EXPECT_EQ(same, whole);
}

} // namespace
} // namespace corvasel
