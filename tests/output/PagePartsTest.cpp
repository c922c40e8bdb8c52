// A split page's statements: each folder's entries in parts of at most so
// many, written when the folder is done; the page carries the top folders.
#include "output/page/Big5.h"
#include "output/page/Escaping.h"
#include "output/files/OutputFolder.h"
#include "output/parts/PageParts.h"
#include "output/parts/PartFolder.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace corvasel {
namespace {

using test::Exists;
using test::FolderEntries;
using test::ReadFile;
using test::TempTree;

class PagePartsTest : public testing::Test {
protected:
    std::string part(const std::string& name) const { return DecodeBig5(ReadFile(m_tree.path(m_parts.name() + "/" + name))); }
    std::vector<std::string> partNames() const { return FolderEntries(m_tree.path(m_parts.name())); }

    TempTree m_tree;
    OutputFolder m_folder{m_tree.root() + "/", {}};
    PartFolder m_parts{m_folder, "page"};
};

TEST_F(PagePartsTest, EachFolderGoesToItsPartsAndTheParentNamesThem)
{
    PageParts parts(m_parts, false, PartLimits{2, 0});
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

    EXPECT_EQ(partNames(), (std::vector<std::string>{"1.1.js", "1.js", "2.js"})) << "an empty folder has no part";
    EXPECT_EQ(parts.pageStatements(),
              "aux1 = insFld(level0, gFld(\"{Work}\", \"javascript:undefined\"))\r\n"
              "insPart(aux1, 1, 2, 4)\r\n");
    EXPECT_EQ(part("1.js"),
              "treePart(1, 0, 1, function () {\r\n"
              "aux2 = insFld(aux1, gFld(\"{Img}\", \"javascript:undefined\"))\r\n"
              "insPart(aux2, 2, 1, 1)\r\n"
              "aux2 = insFld(aux1, gFld(\"{Empty}\", \"javascript:undefined\"))\r\n"
              "})\r\n");
    EXPECT_EQ(part("1.1.js"),
              "treePart(1, 1, 1, function () {\r\n"
              "insDoc(aux1, gLnk(\"B\", \"a.txt\", \"a.txt\"))\r\n"
              "insDoc(aux1, gLnk(\"B\", \"中文 名.txt\", \"中文 名.txt\"))\r\n"
              "})\r\n");
    EXPECT_EQ(part("2.js"),
              "treePart(2, 0, 2, function () {\r\n"
              "insDoc(aux2, gLnk(\"B\", \"b.png\", \"Img/b.png\"))\r\n"
              "})\r\n");
}

TEST_F(PagePartsTest, FolderOfManyFilesIsSplitIntoPartsOfTheLimit)
{
    PageParts parts(m_parts, false, PartLimits{3, 0});
    const LinkPrefix link("");
    parts.beginFolder(1, "Big");
    for (int i = 0; i < 7; ++i)
        parts.addFile("f" + std::to_string(i), link);
    parts.endFolder();
    EXPECT_EQ(partNames(), (std::vector<std::string>{"1.1.js", "1.2.js", "1.js"}));
    EXPECT_NE(parts.pageStatements().find("insPart(aux1, 1, 3, 7)"), std::string::npos) << parts.pageStatements();
    EXPECT_NE(part("1.2.js").find("\"f6\""), std::string::npos);
    EXPECT_EQ(part("1.2.js").find("\"f5\""), std::string::npos);
}

TEST_F(PagePartsTest, PageCarriesTopFoldersThatFitItsBudgetWithTheirTotals)
{
    PageParts parts(m_parts, true, PartLimits{10, 2});
    const LinkPrefix link("");
    parts.beginFolder(1, "Small");
    parts.beginFolder(2, "Sub");
    parts.addFile("x", link, FileDetails{1000, "2024-05-01T12:34:56+08:00"});
    parts.endFolder();
    parts.addFile("y", link, FileDetails{24, "2024-05-01T12:34:56+08:00"});
    parts.endFolder();
    parts.beginFolder(1, "Over");
    for (int i = 0; i < 2; ++i)
        parts.addFile("z" + std::to_string(i), link, FileDetails{1, "2024-05-01T12:34:56+08:00"});
    parts.endFolder();

    EXPECT_EQ(partNames(), (std::vector<std::string>{"2.js", "3.js"})) << "the first top folder is carried by the page";
    EXPECT_EQ(parts.pageStatements(),
              "aux1 = insFld(level0, gFld(\"{Small}\", \"javascript:undefined\", 2, 1024, \"1.0K\"))\r\n"
              "insPart(aux1, 1, 0, 2)\r\n"
              "aux2 = insFld(aux1, gFld(\"{Sub}\", \"javascript:undefined\", 1, 1000, \"1000\"))\r\n"
              "insPart(aux2, 2, 1, 1)\r\n"
              "insDoc(aux1, gLnk(\"B\", \"y\", \"y\", 24, \"24\", \"2024-05-01T12:34:56+08:00\"))\r\n"
              "aux1 = insFld(level0, gFld(\"{Over}\", \"javascript:undefined\", 2, 2, \"2\"))\r\n"
              "insPart(aux1, 3, 1, 2)\r\n");
}

} // namespace
} // namespace corvasel
