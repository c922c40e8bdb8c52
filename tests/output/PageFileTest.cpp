// The page file in-process: its placeholder, which a run removes only while
// it is still its own, the earlier page's mode, and a stop before the rename.
#include "output/files/OutputFolder.h"
#include "output/files/PageFile.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sys/stat.h>

namespace corvasel {
namespace {

namespace fs = std::filesystem;
using test::FolderEntries;
using test::ReadFile;
using test::TempTree;

// lstat looks at the name itself and does not follow a link. The mask drops the file type and
// keeps the permission bits with setuid, setgid and sticky.
mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

struct PlaceholderCase {
    const char* title;
    // What happens at the page's name while the run works; "" if nothing.
    std::function<void(const TempTree&)> meanwhile;
    std::string left; // the page's content after the run gave up; "-" for no page

    friend void PrintTo(const PlaceholderCase& value, std::ostream* out) { *out << value.title; }
};

class PlaceholderTest : public testing::TestWithParam<PlaceholderCase> {};

TEST_P(PlaceholderTest, RunThatGivesUpRemovesOnlyItsOwnEmptyPlaceholder)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    {
        // The inner block ends the page file's life without a commit, which is how a run gives up;
        // the checks on what is left come after it.
        PageFile page(folder, "page.html");
        EXPECT_EQ(FolderEntries(tree.root()), std::vector<std::string>{"page.html"}) << "the placeholder, and no temporary name";
        EXPECT_EQ(ReadFile(tree.path("page.html")), "");
        // An empty std::function tests false, and calling it would throw.
        if (GetParam().meanwhile)
            GetParam().meanwhile(tree);
    }
    // "-" has to differ from "", which stands for a page that is there but empty.
    if (GetParam().left == "-") {
        EXPECT_EQ(FolderEntries(tree.root()), std::vector<std::string>{});
    } else {
        EXPECT_EQ(FolderEntries(tree.root()), std::vector<std::string>{"page.html"});
        EXPECT_EQ(ReadFile(tree.path("page.html")), GetParam().left);
    }
}

// Neither the name nor the emptiness is enough to know the placeholder again. The third case puts
// a different empty file at the name, which must stay; the fourth puts content there, which must
// stay too.
INSTANTIATE_TEST_SUITE_P(Meanwhile, PlaceholderTest,
                         testing::Values(PlaceholderCase{"NothingHappens", {}, "-"},
                                         PlaceholderCase{"AnotherRunPutsItsPageInPlace",
                                                         [](const TempTree& tree) {
                                                             tree.file("other", "the other run's page");
                                                             // The rename replaces the placeholder in one step,
                                                             // so another file now stands at the name. ASSERT_EQ
                                                             // returns from this lambda only, which works because
                                                             // it returns nothing.
                                                             ASSERT_EQ(std::rename(tree.path("other").c_str(), tree.path("page.html").c_str()), 0);
                                                         },
                                                         "the other run's page"},
                                         PlaceholderCase{"AnotherRunPutsAnEmptyPageInPlace",
                                                         [](const TempTree& tree) {
                                                             tree.file("other", "");
                                                             ASSERT_EQ(std::rename(tree.path("other").c_str(), tree.path("page.html").c_str()), 0);
                                                         },
                                                         ""},
                                         PlaceholderCase{"SomeoneWritesIntoIt", [](const TempTree& tree) { tree.file("page.html", "written"); },
                                                         "written"}),
                         [](const testing::TestParamInfo<PlaceholderCase>& info) { return info.param.title; });

TEST(PageFile, RunThatFindsAnotherRunsPlaceholderTakesItAsTheEarlierPage)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    // Held by pointer, so that the first run can give up at a chosen moment, after the second has
    // begun, committed and ended.
    auto first = std::make_unique<PageFile>(folder, "page.html");
    {
        PageFile second(folder, "page.html");
        // Once committed, the end of the block must not remove the page, although this run too
        // never saw one with content.
        second.commit("second");
    }
    first.reset(); // gives up: the second run's page stays
    EXPECT_EQ(ReadFile(tree.path("page.html")), "second");
    EXPECT_EQ(FolderEntries(tree.root()), std::vector<std::string>{"page.html"});
}

TEST(PageFile, CommitReplacesTheEarlierPageKeepingItsMode)
{
    TempTree tree;
    const std::string earlier = tree.file("page.html", "earlier");
    // chmod sets the mode regardless of the umask, and 0600 is unlike the usual 0644 of a new
    // file, so keeping it cannot happen by chance.
    ASSERT_EQ(::chmod(earlier.c_str(), 0600), 0);
    const OutputFolder folder(tree.root() + "/", {});
    PageFile page(folder, "page.html");
    EXPECT_EQ(ReadFile(earlier), "earlier") << "untouched until the commit";
    page.commit("new page");
    EXPECT_EQ(ReadFile(earlier), "new page");
    EXPECT_EQ(ModeOf(earlier), 0600u);
    // The page file is still alive here, so the commit itself must have used up its temporary
    // name, without help from the destructor.
    EXPECT_EQ(FolderEntries(tree.root()), std::vector<std::string>{"page.html"});
}

TEST(PageFile, StopBeforeTheRenameLeavesTheEarlierPageAndNoTrace)
{
    TempTree tree;
    tree.file("page.html", "earlier");
    bool stop = false;
    // The callback reads the flag by reference, so the test can ask for a stop at any later point.
    const OutputFolder folder(tree.root() + "/", [&stop] { return stop; });
    PageFile page(folder, "page.html");
    // Set only after construction, so that the stop is met inside the commit.
    stop = true;
    EXPECT_THROW(page.commit("new page"), Stopped);
    EXPECT_EQ(ReadFile(tree.path("page.html")), "earlier");
    // Checked while the page file still lives: after the throw nothing may be waiting for the
    // destructor to clean up.
    EXPECT_EQ(FolderEntries(tree.root()), std::vector<std::string>{"page.html"});
}

TEST(PageFile, FolderAtTheNameFailsBeforeAnythingIsMade)
{
    TempTree tree;
    tree.folder("page.html");
    const OutputFolder folder(tree.root() + "/", {});
    // No destructor runs for an object whose constructor threw, so anything made before the
    // failure would stay behind.
    EXPECT_THROW(PageFile(folder, "page.html"), std::system_error);
    EXPECT_EQ(FolderEntries(tree.root()), std::vector<std::string>{"page.html"});
    EXPECT_TRUE(fs::is_directory(tree.path("page.html")));
}

// A file too large to hold arrives in pieces and replaces a link at its name
// without writing through it; given up, it leaves nothing of itself.
TEST(PageFile, AppendedPiecesArriveWholeOrNotAtAll)
{
    TempTree tree;
    const std::string victim = tree.file("victim.txt", "victim");
    // The link points at a file whose content would show any writing through it.
    fs::create_symlink(victim, tree.path("list.json"));
    const OutputFolder folder(tree.root() + "/", {});
    {
        PageFile abandoned(folder, "list.json");
        // Without a commit this piece must never show at the name or in the victim.
        abandoned.append("never");
    }
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ(FolderEntries(tree.root()), (std::vector<std::string>{"list.json", "victim.txt"}));
    EXPECT_TRUE(fs::is_symlink(tree.path("list.json")));

    PageFile file(folder, "list.json");
    const std::string block(100000, 'x');
    file.append(block);
    file.append("middle");
    // The commit's own text comes last, after the pieces in the order they were appended: 100000 +
    // 6 + 3 bytes in all.
    file.commit("end");
    EXPECT_EQ(ReadFile(tree.path("list.json")), block + "middle" + "end");
    // The rename put a plain file where the link stood, and the next check shows that the link's
    // target kept its text.
    EXPECT_FALSE(fs::is_symlink(tree.path("list.json")));
    EXPECT_EQ(ReadFile(victim), "victim");
    EXPECT_EQ(FolderEntries(tree.root()), (std::vector<std::string>{"list.json", "victim.txt"}));
}

} // namespace
} // namespace corvasel
