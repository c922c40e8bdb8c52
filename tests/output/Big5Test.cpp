/*
 * Tests that text becomes the right Big5 bytes or an exception, and that text kept in chunks
 * encodes and reads back like one string.
 */
#include "output/Big5.h"
#include "output/TextBuffer.h"

#include <gtest/gtest.h>

namespace corvasel {
namespace {

TEST(Big5, KnowsWhatItCanCarry)
{
    for (const char32_t c : {U'a', U'~', U'中', U'檔', U'之', U'結'})
        EXPECT_TRUE(Big5CanEncode(c)) << static_cast<unsigned>(c);
    for (const char32_t c : {U'😀', U'\u0301', U'\u00FF', char32_t{0x24E2D}, U'\u2028', U'\uFFFD'})
        EXPECT_FALSE(Big5CanEncode(c)) << static_cast<unsigned>(c);
}

TEST(Big5, EncodesTraditionalChinese)
{
    // The expected text is split because a hex escape takes in each hex digit that follows, so
    // "\xE5b" would be read as one escape.
    EXPECT_EQ(EncodeBig5("a中文b"),
              "a\xA4\xA4\xA4\xE5"
              "b");
    EXPECT_EQ(EncodeBig5(""), "");
}

TEST(Big5, RefusesWhatItCannotCarry)
{
    EXPECT_THROW(EncodeBig5("smile 😀"), std::runtime_error);
    // E4 B8 are the first two of the three bytes of 中; a cut character throws too.
    EXPECT_THROW(EncodeBig5("cut \xE4\xB8"), std::runtime_error);
}

TEST(Big5, CharacterAcrossAChunkBoundaryAndSuffix)
{
    TextBuffer text;
    // The filler is one byte short of 1 MiB, so 中 begins before that mark and ends after it.
    const std::string filler((1 << 20) - 1, 'x');
    text.append(filler);
    text.append("中文");
    ASSERT_GT(text.chunks().size(), 1u);
    const std::string encoded = EncodeBig5(text, "\r\n");
    EXPECT_EQ(encoded, filler + "\xA4\xA4\xA4\xE5\r\n");
}

TEST(TextBuffer, KeepsTheTextAcrossChunks)
{
    TextBuffer text;
    std::string expected;
    for (int i = 0; i < 300000; ++i) {
        const std::string piece = "line " + std::to_string(i) + "\r\n";
        text.append(piece);
        expected += piece;
    }
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_EQ(text.str(), expected);
    text.clear();
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.str(), "");
}

} // namespace
} // namespace corvasel
