#include "conversion/rules/OwnOutputs.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace corvasel {
namespace {

using Names = std::vector<std::string>;

class OwnOutputsTest : public testing::Test {
protected:
    OwnOutputsTest()
    {
        m_tree.folder("top/pub/deep");
        m_tree.folder("other");
        std::filesystem::create_symlink(m_tree.path("top/pub"), m_tree.path("link")); // a second spelling of pub
    }

    std::string path(std::string_view relative) const { return m_tree.path(relative); }

    test::TempTree m_tree;
};

TEST_F(OwnOutputsTest, MetWhereTheWalkSpellsTheFolder)
{
    const OwnOutputs outputs({{path("top/pub/"), "index.html"}, {path("top/pub/"), "ftv2node.bmp"}, {path("top/"), "list.json"}}, {path("top")});
    EXPECT_EQ(outputs.namesIn(path("top/pub")), (Names{"index.html", "ftv2node.bmp"}));
    EXPECT_EQ(outputs.namesIn(path("top")), (Names{"list.json"}));
    EXPECT_EQ(outputs.namesIn(path("top/pub/deep")), Names{});
    EXPECT_TRUE(outputs.any());
}

TEST_F(OwnOutputsTest, FolderSpeltThroughALinkOrRelatively)
{
    const std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(path("other"));
    const OwnOutputs outputs({{path("link/deep/../"), "a.html"}, {"../top/pub/deep/", "b.html"}, {"", "c.json"}}, {path("top")});
    std::filesystem::current_path(previous);
    EXPECT_EQ(outputs.namesIn(path("top/pub")), (Names{"a.html"}));
    EXPECT_EQ(outputs.namesIn(path("top/pub/deep")), (Names{"b.html"}));
    EXPECT_EQ(outputs.namesIn(path("other")), Names{}) << "outside every top folder";
}

TEST_F(OwnOutputsTest, TopFolderSpeltThroughALink)
{
    // The walk spells everything below the top folder as the top folder is spelt.
    const OwnOutputs outputs({{path("top/pub/deep"), "page.html"}}, {path("link"), path("top")});
    EXPECT_EQ(outputs.namesIn(path("link/deep")), (Names{"page.html"}));
    EXPECT_EQ(outputs.namesIn(path("top/pub/deep")), (Names{"page.html"}));
}

TEST_F(OwnOutputsTest, OutsideTheTopFoldersIsNeverMet)
{
    const OwnOutputs outputs({{path("other"), "page.html"}, {path("missing"), "x.html"}}, {path("top")});
    EXPECT_FALSE(outputs.any());
    // A sibling whose name starts like the top folder's is not below it.
    std::filesystem::create_directory(path("top2"));
    EXPECT_FALSE(OwnOutputs({{path("top2"), "page.html"}}, {path("top")}).any());
}

TEST(OwnOutputs, UnderTheRootFolder)
{
    const test::TempTree tree;
    const OwnOutputs outputs({{tree.root(), "page.html"}}, {"/"});
    const std::string real = std::filesystem::canonical(tree.root()).string();
    EXPECT_EQ(outputs.namesIn(real), (Names{"page.html"}));
}

} // namespace
} // namespace corvasel
