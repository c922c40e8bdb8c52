/*
 * Checks that the files a run writes are found in the folders a walk lists, however either is
 * spelt, and that relative links climb rightly from one folder to another. The first tests build a
 * real tree with a link in it, resolve the outputs with ResolveOwnOutputs and ask namesIn with a
 * path that starts as a top folder is spelt. The two rule tests at the end need no disk, as they
 * work on invented paths.
 */
#include "conversion/ResolvedFolders.h"
#include "conversion/rules/OwnOutputs.h"
#include "conversion/rules/RelativeLinkBase.h"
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
    const OwnOutputs outputs
        = ResolveOwnOutputs({{path("top/pub/"), "index.html"}, {path("top/pub/"), "ftv2node.bmp"}, {path("top/"), "list.json"}}, {path("top")});
    EXPECT_EQ(outputs.namesIn(path("top/pub")), (Names{"index.html", "ftv2node.bmp"}));
    EXPECT_EQ(outputs.namesIn(path("top")), (Names{"list.json"}));
    EXPECT_EQ(outputs.namesIn(path("top/pub/deep")), Names{});
    EXPECT_TRUE(outputs.any());
}

TEST_F(OwnOutputsTest, FolderSpeltThroughALinkOrRelatively)
{
    const std::string previous = std::filesystem::current_path();
    // The relative and the empty folder are resolved against the current folder. That setting
    // belongs to the whole process, so it is put back before the checks.
    std::filesystem::current_path(path("other"));
    // Through the link, "link/deep/.." comes back to top/pub. "../top/pub/deep/" starts from
    // other, and the empty folder is other itself, which no top folder holds.
    const OwnOutputs outputs = ResolveOwnOutputs({{path("link/deep/../"), "a.html"}, {"../top/pub/deep/", "b.html"}, {"", "c.json"}}, {path("top")});
    std::filesystem::current_path(previous);
    EXPECT_EQ(outputs.namesIn(path("top/pub")), (Names{"a.html"}));
    EXPECT_EQ(outputs.namesIn(path("top/pub/deep")), (Names{"b.html"}));
    EXPECT_EQ(outputs.namesIn(path("other")), Names{}) << "outside every top folder";
}

TEST_F(OwnOutputsTest, TopFolderSpeltThroughALink)
{
    // The walk spells everything below the top folder as the top folder is spelt.
    const OwnOutputs outputs = ResolveOwnOutputs({{path("top/pub/deep"), "page.html"}}, {path("link"), path("top")});
    EXPECT_EQ(outputs.namesIn(path("link/deep")), (Names{"page.html"}));
    EXPECT_EQ(outputs.namesIn(path("top/pub/deep")), (Names{"page.html"}));
}

TEST_F(OwnOutputsTest, OutsideTheTopFoldersIsNeverMet)
{
    // A folder that does not exist is dropped like one outside the top folders, without an error.
    const OwnOutputs outputs = ResolveOwnOutputs({{path("other"), "page.html"}, {path("missing"), "x.html"}}, {path("top")});
    EXPECT_FALSE(outputs.any());
    // A sibling whose name starts like the top folder's is not below it.
    std::filesystem::create_directory(path("top2"));
    EXPECT_FALSE(ResolveOwnOutputs({{path("top2"), "page.html"}}, {path("top")}).any());
}

TEST(OwnOutputs, UnderTheRootFolder)
{
    const test::TempTree tree;
    const OwnOutputs outputs = ResolveOwnOutputs({{tree.root(), "page.html"}}, {"/"});
    // A walk from "/" meets the folder under its real path, which may differ from the spelling the
    // temporary tree uses.
    const std::string real = std::filesystem::canonical(tree.root()).string();
    EXPECT_EQ(outputs.namesIn(real), (Names{"page.html"}));
}

// The rules take the paths they are given: none of these folders exists.
TEST(OwnOutputsRule, TakesTheRealPathsItIsGiven)
{
    // In the second list each top folder is given as walked, then by its real path.
    // "/real/top/pub" loses "/real/top" and its "/pub" is put behind "/walked/top". An empty real
    // path matches nothing, not even an output whose folder is empty too.
    const OwnOutputs outputs({{"/real/top/pub", "index.html"}, {"/real/elsewhere", "x.html"}, {"", "unresolved.html"}},
                             {{"/walked/top", "/real/top"}, {"/unresolved", ""}});
    EXPECT_EQ(outputs.namesIn("/walked/top/pub"), (Names{"index.html"}));
    EXPECT_EQ(outputs.namesIn("/real/top/pub"), Names{});
    EXPECT_EQ(outputs.namesIn("/unresolved"), Names{});
}

struct LinkBaseCase {
    const char* pageFolder; // nullptr: the page in the top folder
    const char* belowTop;
    const char* folderPart;
};

TEST(RelativeLinkBaseRule, ClimbsFromThePagesFolderByTheTextAlone)
{
    const LinkBaseCase cases[] = {
        {nullptr, "", ""},
        {nullptr, "Img/Old", "Img/Old"},
        {"/nowhere/out", "", "../top"},
        {"/nowhere/out", "Img", "../top/Img"},
        {"/nowhere/top/Img", "Img/Old", "Old"},
        {"/nowhere/top/Img", "", ".."},
        {"/nowhere/top", "Img", "Img"},
    };
    for (const LinkBaseCase& c : cases) {
        // From /nowhere/top/Img to Img/Old the shared part falls away and "Old" is left; from
        // /nowhere/out the link climbs one folder and enters top by name.
        const RelativeLinkBase base = c.pageFolder ? RelativeLinkBase(c.pageFolder, "/nowhere/top") : RelativeLinkBase();
        EXPECT_EQ(base.folderPart(c.belowTop), c.folderPart) << (c.pageFolder ? c.pageFolder : "top") << " → " << c.belowTop;
    }
}

} // namespace
} // namespace corvasel
