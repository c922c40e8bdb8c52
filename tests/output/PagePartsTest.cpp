// A split page's statements: each folder's entries in parts of at most so
// many, handed to packs that neighbouring folders share; the page carries
// the top folders.
#include "output/page/Big5.h"
#include "output/page/Escaping.h"
#include "output/files/OutputFolder.h"
#include "output/parts/PageParts.h"
#include "output/parts/PartFolder.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace corvasel {
namespace {

using test::Exists;
using test::FolderEntries;
using test::ReadFile;
using test::TempTree;

// Members are built in the order they are declared and destroyed in reverse, so the folder of
// parts and the output folder are finished with before the temporary tree goes.
class PagePartsTest : public testing::Test {
protected:
    // Parts are stored in Big5; decoding them lets the tests write what they expect as plain text.
    std::string part(const std::string& name) const { return DecodeBig5(ReadFile(m_tree.path(m_parts.name() + "/" + name))); }
    std::vector<std::string> partNames() const { return FolderEntries(m_tree.path(m_parts.name())); }

    TempTree m_tree;
    OutputFolder m_folder{m_tree.root() + "/", {}};
    PartFolder m_parts{m_folder, "page"};
};

TEST_F(PagePartsTest, EachFolderGoesToItsPartsAndTheParentNamesThem)
{
    // The limits are the entries of a part, the entries the page itself may carry, and the entries
    // of a pack. With 0 for the page, even the top folder's entries go to parts.
    PageParts parts(m_parts, false, PartLimits{2, 0, 100});
    // The prefix goes before a file's name in its link, so b.png inside Img gets Img/b.png.
    const LinkPrefix top(""), sub("Img/");
    parts.beginFolder(1, "Work");
    parts.beginFolder(2, "Img");
    parts.addFile("b.png", sub);
    parts.endFolder();
    parts.beginFolder(2, "Empty");
    parts.endFolder();
    parts.addFile("a.txt", top);
    parts.addFile("中文 名.txt", top);
    parts.endFolder();
    // The pack under way is far from its 100 entries, so it reaches the disk only here, before the
    // test reads it.
    parts.finish();

    EXPECT_EQ(partNames(), std::vector<std::string>{"0.js"}) << "the parts share a pack";
    // Work has four entries, two folders and two files, which makes two parts of two. The list
    // names the pack of each part, here 0 twice, and the last number is the count of entries.
    EXPECT_EQ(parts.pageStatements(),
              "aux1 = insFld(level0, gFld(\"{Work}\", \"javascript:undefined\"))\r\n"
              "insPart(aux1, 1, [0, 0], 4)\r\n");
    // treePart takes the folder's number, the part's index and the level. Img's part comes first
    // because Work's first part names Img's pack, which has to be settled by then.
    EXPECT_EQ(part("0.js"),
              "treePart(2, 0, 2, function () {\r\n"
              "insDoc(aux2, gLnk(\"B\", \"b.png\", \"Img/b.png\"))\r\n"
              "})\r\n"
              "treePart(1, 0, 1, function () {\r\n"
              "aux2 = insFld(aux1, gFld(\"{Img}\", \"javascript:undefined\"))\r\n"
              "insPart(aux2, 2, [0], 1)\r\n"
              "aux2 = insFld(aux1, gFld(\"{Empty}\", \"javascript:undefined\"))\r\n"
              "})\r\n"
              "treePart(1, 1, 1, function () {\r\n"
              "insDoc(aux1, gLnk(\"B\", \"a.txt\", \"a.txt\"))\r\n"
              "insDoc(aux1, gLnk(\"B\", \"中文 名.txt\", \"中文 名.txt\"))\r\n"
              "})\r\n")
        << "an empty folder has no part";
}

// A part goes whole into one pack: the pack under way is written first where
// the part would take it past its entries, and once it has them all.
struct PackCase {
    // Used as the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    PartLimits limits;
    int files;
    std::vector<std::string> packs;
    const char* insPart;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// beside the one from the fixture.
class PagePartsPackTest : public PagePartsTest, public testing::WithParamInterface<PackCase> {};

TEST_P(PagePartsPackTest, FolderOfManyFilesIsSplitIntoPartsThatFillPacks)
{
    PageParts parts(m_parts, false, GetParam().limits);
    const LinkPrefix link("");
    parts.beginFolder(1, "Big");
    for (int i = 0; i < GetParam().files; ++i)
        parts.addFile("f" + std::to_string(i), link);
    parts.endFolder();
    parts.finish();
    EXPECT_EQ(partNames(), GetParam().packs);
    EXPECT_NE(parts.pageStatements().find(GetParam().insPart), std::string::npos) << parts.pageStatements();
    const std::string last = part(GetParam().packs.back());
    // The quotes around the name keep a longer one from matching. The last file must be in the
    // last pack and, by the next check, not in the first.
    EXPECT_NE(last.find("\"f" + std::to_string(GetParam().files - 1) + "\""), std::string::npos) << last;
    EXPECT_EQ(part(GetParam().packs.front()).find("\"f" + std::to_string(GetParam().files - 1) + "\""), std::string::npos);
}

// Seven files in parts of 3 make 3, 3 and 1. Packs of 3 take one part each; with packs of 5 the
// second part would make 6, so it opens pack 1, where the third joins it for 4. Parts of 2 fill
// pack 0 with exactly 4 and leave 3. A part of 4 is over its pack's bound of 2, yet is not cut: it
// goes alone.
INSTANTIATE_TEST_SUITE_P(
    Limits, PagePartsPackTest,
    testing::Values(PackCase{"PackOfAPart", PartLimits{3, 0, 3}, 7, {"0.js", "1.js", "2.js"}, "insPart(aux1, 1, [0, 1, 2], 7)"},
                    PackCase{"PartsThatDoNotFitWaitForTheNextPack", PartLimits{3, 0, 5}, 7, {"0.js", "1.js"}, "insPart(aux1, 1, [0, 1, 1], 7)"},
                    PackCase{"PackLargerThanItsParts", PartLimits{2, 0, 4}, 7, {"0.js", "1.js"}, "insPart(aux1, 1, [0, 0, 1, 1], 7)"},
                    PackCase{"PartLargerThanItsPack", PartLimits{4, 0, 2}, 7, {"0.js", "1.js"}, "insPart(aux1, 1, [0, 1], 7)"}),
    [](const testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });

// Neighbouring small folders share packs: none holds more than its bound,
// and any two that follow one another more than it, so that a run writes
// at most about one file for every entriesPerPack / 2 entries, and most
// packs are full.
TEST_F(PagePartsTest, SmallFoldersShareAPackOfAboutItsEntries)
{
    constexpr std::size_t PackEntries = 20;
    // Each small folder is one part of 3. Six of them make 18 and a seventh would make 21, so the
    // first pack closes at 18, before Top has its first ten entries together.
    PageParts parts(m_parts, false, PartLimits{10, 0, PackEntries});
    const LinkPrefix link("");
    parts.beginFolder(1, "Top");
    for (int folder = 0; folder < 50; ++folder) {
        parts.beginFolder(2, "d" + std::to_string(folder));
        for (int file = 0; file < 3; ++file)
            parts.addFile("f" + std::to_string(file), link);
        parts.endFolder();
    }
    parts.endFolder();
    parts.finish();

    // 50 folders of 3 files, and Top's 50 entries.
    constexpr std::size_t Entries = 50 * 3 + 50;
    std::vector<std::size_t> entries;
    for (std::size_t pack = 0; pack < partNames().size(); ++pack) {
        // Building the name from the number keeps the packs in the order they were filled; sorted
        // by name, 10.js would come before 2.js.
        const std::string text = part(PageParts::PackFileName(static_cast<std::int64_t>(pack)));
        // An entry is a file's or a folder's statement.
        std::size_t count = 0;
        // insPart is left out, since it only points to entries that are counted where they stand.
        for (const std::string statement : {"insDoc(", "insFld("})
            for (std::size_t at = text.find(statement); at != std::string::npos; at = text.find(statement, at + 1))
                ++count;
        EXPECT_LE(count, PackEntries) << pack;
        entries.push_back(count);
    }
    // The sum must be exactly 200: no entry is lost and none is written twice.
    EXPECT_EQ(std::accumulate(entries.begin(), entries.end(), std::size_t(0)), Entries);
    // A pack closes when it is full or when the next part does not fit, and that part then opens
    // the next pack, so two neighbours together always exceed 20.
    for (std::size_t pack = 1; pack < entries.size(); ++pack)
        EXPECT_GT(entries[pack - 1] + entries[pack], PackEntries) << pack;
    // 200 entries need at least 10 packs of 20; up to 12 are allowed.
    EXPECT_LE(entries.size(), Entries / PackEntries + 2);
    // Top is folder 1 and d0 is folder 2, so d1 has number 3; its part 0 lies at level 2.
    EXPECT_NE(part("0.js").find("treePart(3, 0, 2,"), std::string::npos) << "the second folder comes in the first pack";
}

TEST_F(PagePartsTest, PageCarriesTopFoldersThatFitItsBudgetWithTheirTotals)
{
    // Figures are on, and the page may carry two entries. Small's two, Sub and y, use that up, so
    // Over goes to a part although it has only two as well.
    PageParts parts(m_parts, true, PartLimits{10, 2});
    const LinkPrefix link("");
    parts.beginFolder(1, "Small");
    parts.beginFolder(2, "Sub");
    parts.addFile("x", link, FileDetails{1000, "2024-05-01T12:34:56+08:00"});
    parts.endFolder();
    // Small's size takes in its subfolder: 1000 + 24 = 1024 bytes, shown as 1.0K, while Sub's 1000
    // stays without a unit.
    parts.addFile("y", link, FileDetails{24, "2024-05-01T12:34:56+08:00"});
    parts.endFolder();
    parts.beginFolder(1, "Over");
    for (int i = 0; i < 2; ++i)
        parts.addFile("z" + std::to_string(i), link, FileDetails{1, "2024-05-01T12:34:56+08:00"});
    parts.endFolder();
    parts.finish();

    EXPECT_EQ(partNames(), std::vector<std::string>{"0.js"}) << "the first top folder is carried by the page";
    // Entries carried by the page must not be in a pack as well.
    EXPECT_EQ(part("0.js").find("treePart(1,"), std::string::npos);
    // An empty list with a count of 2 tells that Small's entries follow in the page itself.
    // Small's line stands before them, though its total is known only once the folder has ended.
    // Sub's own file still goes to pack 0.
    EXPECT_EQ(parts.pageStatements(),
              "aux1 = insFld(level0, gFld(\"{Small}\", \"javascript:undefined\", 2, 1024, \"1.0K\"))\r\n"
              "insPart(aux1, 1, [], 2)\r\n"
              "aux2 = insFld(aux1, gFld(\"{Sub}\", \"javascript:undefined\", 1, 1000, \"1000\"))\r\n"
              "insPart(aux2, 2, [0], 1)\r\n"
              "insDoc(aux1, gLnk(\"B\", \"y\", \"y\", 24, \"24\", \"2024-05-01T12:34:56+08:00\"))\r\n"
              "aux1 = insFld(level0, gFld(\"{Over}\", \"javascript:undefined\", 2, 2, \"2\"))\r\n"
              "insPart(aux1, 3, [0], 2)\r\n");
}

} // namespace
} // namespace corvasel
