// A split page's folder of parts: made new for each run, removed again by a
// run that does not publish, and after publishing the folders no reader
// needs are removed: never the previous page's, never one a run holds.
#include "output/files/OutputFolder.h"
#include "output/parts/PartFolder.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvasel {
namespace {

using test::Exists;
using test::FolderEntries;
using test::ReadFile;
using test::TempTree;

// The folders of parts in a folder, in the order of their names.
std::vector<std::string> PartFolders(const std::string& folder, const std::string& base)
{
    std::vector<std::string> found;
    for (const std::string& name : FolderEntries(folder))
        if (IsPartFolderName(name, base))
            found.push_back(name);
    return found;
}

// One run: a part, then the page "page.html" with the run's text.
std::string PublishRun(const OutputFolder& folder, const TempTree& tree, const std::string& text)
{
    PartFolder parts(folder, "page");
    parts.write("1.js", text);
    parts.publish([&] { tree.file("page.html", text); });
    return parts.name();
}

TEST(PartFolderTest, NamesAreThoseOfThePagesOwnFolders)
{
    struct Case {
        const char* name;
        bool matches;
    };
    for (const Case& c : {Case{"page.parts-20261224170800-256468b4", true}, Case{"page.parts-20261224170800-256468b", false},
                          Case{"page.parts-2026122417080x-256468b4", false}, Case{"page.parts-20261224170800_256468b4", false},
                          Case{"page.parts-20261224170800-256468B4", false}, Case{"pages.parts-20261224170800-256468b4", false},
                          Case{"page.parts-20261224170800-256468b4.js", false}, Case{"page.parts-", false}, Case{"page", false}})
        EXPECT_EQ(IsPartFolderName(c.name, "page"), c.matches) << c.name;
}

TEST(PartFolderTest, RunThatDoesNotPublishLeavesNothingBehind)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    std::string name;
    {
        PartFolder parts(folder, "page");
        name = parts.name();
        EXPECT_TRUE(IsPartFolderName(name, "page")) << name;
        parts.write("1.js", "treePart()");
        parts.write("1.1.js", "treePart()");
        EXPECT_EQ(FolderEntries(tree.path(name)), (std::vector<std::string>{"1.1.js", "1.js"}));
    }
    EXPECT_EQ(FolderEntries(tree.root()), std::vector<std::string>{PartsLock::FileName("page")});
}

TEST(PartFolderTest, PublishingKeepsThePreviousPagesPartsAndRemovesOlderOnes)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    const std::string first = PublishRun(folder, tree, "first");
    EXPECT_EQ(PartFolders(tree.root(), "page"), std::vector<std::string>{first});
    const std::string second = PublishRun(folder, tree, "second");
    std::vector<std::string> both{first, second};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(PartFolders(tree.root(), "page"), both) << "a reader of the first page still opens its folders";
    const std::string third = PublishRun(folder, tree, "third");
    both = {second, third};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(PartFolders(tree.root(), "page"), both);
    EXPECT_EQ(ReadFile(tree.path(third + "/1.js")), "third");
    EXPECT_EQ(ReadFile(tree.path("page.html")), "third");
}

TEST(PartFolderTest, RunUnderWayKeepsItsFolderWhileAnotherPublishes)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    PartFolder slow(folder, "page");
    slow.write("1.js", "slow");
    const std::string quick = PublishRun(folder, tree, "quick");
    PublishRun(folder, tree, "quicker");
    PublishRun(folder, tree, "quickest");
    ASSERT_TRUE(Exists(tree.path(slow.name() + "/1.js"))) << "removed while its run worked";
    EXPECT_FALSE(Exists(tree.path(quick))) << "older than the page before the last";
    slow.publish([&] { tree.file("page.html", "slow"); });
    EXPECT_EQ(PartFolders(tree.root(), "page").size(), 2u);
    EXPECT_TRUE(Exists(tree.path(slow.name() + "/1.js")));
}

TEST(PartFolderTest, FailedPublishingLeavesTheEarlierPageAndItsParts)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    const std::string earlier = PublishRun(folder, tree, "earlier");
    {
        PartFolder parts(folder, "page");
        parts.write("1.js", "later");
        EXPECT_THROW(parts.publish([] { throw std::runtime_error("the page cannot be renamed"); }), std::runtime_error);
    }
    EXPECT_EQ(PartFolders(tree.root(), "page"), std::vector<std::string>{earlier});
    EXPECT_EQ(ReadFile(tree.path(earlier + "/1.js")), "earlier");
    EXPECT_EQ(ReadFile(tree.path("page.html")), "earlier");
}

TEST(PartFolderTest, LeftoversOfARunThatEndedWithoutPublishingAreRemoved)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    tree.file("page.parts-20200101000000-0123abcd/1.js", "killed before it published");
    const std::string run = PublishRun(folder, tree, "run");
    EXPECT_EQ(PartFolders(tree.root(), "page"), std::vector<std::string>{run});
}

// What no reader needs goes as soon as a run starts, whatever becomes of
// the run: the folder of the page in place stays, the older one and a killed
// run's leftovers go.
TEST(PartFolderTest, RunThatStartsRemovesWhatNoReaderNeedsEvenIfItFails)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    PublishRun(folder, tree, "first");
    const std::string second = PublishRun(folder, tree, "second");
    tree.file("page.parts-20200101000000-0123abcd/1.js", "killed before it published");
    {
        PartFolder failing(folder, "page");
        failing.write("1.js", "fails");
    }
    EXPECT_EQ(PartFolders(tree.root(), "page"), std::vector<std::string>{second});
    EXPECT_EQ(ReadFile(tree.path(second + "/1.js")), "second");
    EXPECT_EQ(ReadFile(tree.path("page.html")), "second");
}

TEST(PartFolderTest, LinksAtPartFolderNamesAreNeitherFollowedNorRemoved)
{
    TempTree tree;
    tree.file("elsewhere/keep.txt", "keep");
    tree.folder("out");
    const std::string link = "page.parts-20200101000000-0123abcd";
    ASSERT_EQ(::symlink(tree.path("elsewhere").c_str(), tree.path("out/" + link).c_str()), 0);
    const OutputFolder out(tree.path("out/"), {});
    PartFolder parts(out, "page");
    parts.publish([&] { tree.file("out/page.html", "page"); });
    EXPECT_EQ(ReadFile(tree.path("elsewhere/keep.txt")), "keep");
    struct stat status {};
    EXPECT_EQ(::lstat(tree.path("out/" + link).c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST(PartFolderTest, LockIsHeldByOneRunAtATime)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    const std::string path = tree.path(PartsLock::FileName("page"));
    {
        const PartsLock lock(folder, "page");
        const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), -1);
        EXPECT_EQ(errno, EWOULDBLOCK);
        ::close(other);
    }
    const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "released with the lock";
    ::close(other);
}

TEST(PartFolderTest, LockRefusesWhatIsNoPlainFile)
{
    TempTree tree;
    const std::string name = PartsLock::FileName("page");
    tree.file("target", "untouched");
    tree.folder("a");
    ASSERT_EQ(::symlink(tree.path("target").c_str(), tree.path("a/" + name).c_str()), 0);
    tree.folder("b");
    ASSERT_EQ(::mkfifo(tree.path("b/" + name).c_str(), 0600), 0);
    for (const char* sub : {"a/", "b/"}) {
        const OutputFolder folder(tree.path(sub), {});
        EXPECT_THROW(PartsLock(folder, "page"), std::system_error) << sub;
        EXPECT_THROW(PartFolder(folder, "page"), std::system_error) << sub;
        EXPECT_TRUE(PartFolders(tree.path(sub), "page").empty());
    }
    EXPECT_EQ(ReadFile(tree.path("target")), "untouched");
}

} // namespace
} // namespace corvasel
