/*
 * Checks the tree's glyph pictures as BMP files and as pixels. Encoded bytes go through DecodeBmp,
 * a small reader kept apart from the writer, and come back as rows of Rgb. One test writes the
 * glyphs to a temporary folder and counts their colours, another samples chosen pixels of pictures
 * encoded in memory, and the last provokes a write error. Glyphs are picked by their position in
 * GlyphFiles(), so the order the first test demands is also what the indices of the second rest
 * on.
 */
#include "output/page/BmpWriter.h"
#include "output/page/Glyphs.h"
#include "output/files/OutputFolder.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace corvasel {
namespace {

// Reads an uncompressed 24- or 32-bit BMP the way a viewer would, written
// apart from the writer so that the two cannot share a mistake.
struct DecodedBmp {
    int width = 0, height = 0;
    std::vector<std::vector<Rgb>> rows; // rows[0] is the top row
};

// Reads a little-endian number of up to four bytes. It starts at the last byte, so that one ends
// up highest: the bytes 36 03 give 0x03, then 0x0336. bytes.at throws past the end, so a file cut
// short fails the test instead of giving stray values.
std::uint32_t Le(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes.at(at + static_cast<std::size_t>(i)));
    return value;
}

DecodedBmp DecodeBmp(const std::string& bytes)
{
    DecodedBmp bmp;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns void;
    // decoding goes on after a mismatch here.
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(Le(bytes, 2, 4), bytes.size());
    const std::uint32_t offset = Le(bytes, 10, 4);
    bmp.width = static_cast<int>(Le(bytes, 18, 4));
    // Read as signed: a negative height marks a file whose rows are stored from the top down.
    const auto rawHeight = static_cast<std::int32_t>(Le(bytes, 22, 4));
    bmp.height = rawHeight < 0 ? -rawHeight : rawHeight;
    const std::uint32_t bits = Le(bytes, 28, 2);
    EXPECT_EQ(Le(bytes, 30, 4), 0u) << "compressed";
    EXPECT_TRUE(bits == 24 || bits == 32) << bits;
    const std::size_t pixelSize = bits / 8;
    // Rows are padded to a multiple of four bytes: 5 pixels of 3 bytes take 15 and are stored as
    // 16, while 16 pixels take 48 and need no padding.
    const std::size_t stride = (static_cast<std::size_t>(bmp.width) * pixelSize + 3) / 4 * 4;
    bmp.rows.assign(static_cast<std::size_t>(bmp.height), {});
    for (int stored = 0; stored < bmp.height; ++stored) {
        // With a positive height the bottom row comes first: of 22 rows, stored row 0 is y 21.
        const int y = rawHeight < 0 ? stored : bmp.height - 1 - stored;
        for (int x = 0; x < bmp.width; ++x) {
            const std::size_t at = offset + static_cast<std::size_t>(stored) * stride + static_cast<std::size_t>(x) * pixelSize;
            // A pixel is stored as blue, green, red, so the offsets run backwards to fill Rgb. The
            // fourth byte of a 32-bit pixel is skipped.
            bmp.rows[static_cast<std::size_t>(y)].push_back(
                {static_cast<std::uint8_t>(bytes.at(at + 2)), static_cast<std::uint8_t>(bytes.at(at + 1)), static_cast<std::uint8_t>(bytes.at(at))});
        }
    }
    return bmp;
}

// How many pixels of a glyph are grey and black. The rest of its 16 by 22 must be white: 36 grey
// and 5 black leave 311 of 352.
struct GlyphCounts {
    const char* file;
    int grey;
    int black;
};

TEST(GlyphFiles, EachFileHoldsExactlyItsPixels)
{
    const GlyphCounts expected[] = {
        {"ftv2mlastnode.bmp", 36, 5}, {"ftv2blank.bmp", 0, 0},      {"ftv2lastnode.bmp", 9, 0}, {"ftv2mnode.bmp", 40, 5},
        {"ftv2node.bmp", 15, 0},      {"ftv2plastnode.bmp", 36, 9}, {"ftv2pnode.bmp", 40, 9},   {"ftv2vertline.bmp", 11, 0},
    };
    test::TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    // Ends the test on a difference in size, before the loop indexes both lists with the same i.
    ASSERT_EQ(GlyphFiles().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Glyph& glyph = GlyphFiles()[i];
        ASSERT_EQ(glyph.fileName, expected[i].file) << "order";
        const std::string path = tree.path(expected[i].file);
        WriteBmpFile(folder, glyph.fileName, glyph.picture);
        const DecodedBmp bmp = DecodeBmp(test::ReadFile(path));
        ASSERT_EQ(bmp.width, 16);
        ASSERT_EQ(bmp.height, 22);
        std::map<std::string, int> colours;
        for (const auto& row : bmp.rows)
            for (const Rgb& p : row)
                ++colours[p == Rgb{128, 128, 128} ? "grey" : p == Rgb{0, 0, 0} ? "black" : p == Rgb{255, 255, 255} ? "white" : "other"];
        // A colour that did not occur is created by operator[] with the count 0, so a glyph
        // without black compares as 0.
        EXPECT_EQ(colours["grey"], expected[i].grey) << expected[i].file;
        EXPECT_EQ(colours["black"], expected[i].black) << expected[i].file;
        EXPECT_EQ(colours["other"], 0) << expected[i].file;
        EXPECT_EQ(colours["white"], 16 * 22 - expected[i].grey - expected[i].black) << expected[i].file;
    }
}

TEST(GlyphFiles, ElementsStandWhereTheyBelong)
{
    // Takes x before y, while rows are indexed by y first. The indexing is unchecked, so the
    // table's coordinates must stay within 16 by 22.
    const auto pixel = [](std::size_t glyph, int x, int y) {
        return DecodeBmp(EncodeBmp(GlyphFiles()[glyph].picture)).rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    };
    const Rgb grey{128, 128, 128}, black{0, 0, 0}, white{255, 255, 255};
    struct Pixel {
        std::size_t glyph;
        int x, y;
        Rgb colour;
    };
    // The first number is the place in GlyphFiles(): 7 is ftv2vertline.bmp, 4 ftv2node.bmp, 2
    // ftv2lastnode.bmp, 0 ftv2mlastnode.bmp, 5 ftv2plastnode.bmp and 6 ftv2pnode.bmp.
    const Pixel pixels[] = {
        {7, 7, 1, grey},  {7, 7, 21, grey},  {7, 7, 0, white}, {7, 7, 2, white}, // dotted line, odd rows only
        {4, 15, 9, grey}, {4, 14, 9, white}, {4, 9, 9, grey},                    // branch on odd columns
        {2, 7, 9, grey},  {2, 7, 11, white},                                     // corner stops at the branch
        {0, 3, 5, grey},  {0, 11, 13, grey}, {0, 4, 6, white},                   // box outline, white inside
        {0, 5, 9, black}, {0, 9, 9, black},  {0, 7, 8, white},                   // minus
        {5, 7, 7, black}, {5, 7, 11, black}, {5, 7, 9, black},                   // plus
        {6, 7, 15, grey}, {5, 7, 15, white},                                     // line below only when not last
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(pixel(p.glyph, p.x, p.y), p.colour) << GlyphFiles()[p.glyph].fileName << " at " << p.x << "," << p.y;
}

TEST(GlyphFiles, FolderAtTheNameThrowsAndStays)
{
    test::TempTree tree;
    // Creating this file makes "x.bmp" a folder, which the write below then meets at its own
    // target name.
    const std::string inside = tree.file("x.bmp/inside");
    const OutputFolder folder(tree.root() + "/", {});
    EXPECT_THROW(WriteBmpFile(folder, "x.bmp", GlyphFiles()[0].picture), std::system_error);
    EXPECT_TRUE(test::Exists(inside));
}

} // namespace
} // namespace corvasel
