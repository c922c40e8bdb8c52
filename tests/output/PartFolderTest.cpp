// A split page's folder of parts: made new for each run, removed again by a
// run that does not publish; what stays is learnt from the page in place
// alone, never from marks or clocks: its folder, and after publishing the
// folder of the page replaced; never one a run holds. The lock beside the
// page is the run's user's alone, and waiting for it polls and yields. The
// parts are as private as their page. The script beside the page names the
// folder of the page in place, and never one that is gone.
#include "output/files/OutputFolder.h"
#include "output/page/Big5.h"
#include "output/page/PagePieces.h"
#include "output/parts/CurrentPartsScript.h"
#include "output/parts/OnePageInPlace.h"
#include "output/parts/PageInPlace.h"
#include "output/parts/PartFolder.h"
#include "output/parts/PartFolderNames.h"
#include "output/parts/PartFolderSweep.h"
#include "output/parts/PartsLock.h"
#include "support/ChildProcess.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <stop_token>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace corvasel {
namespace {

using test::Exists;
using test::FolderEntries;
using test::ReadFile;
using test::TempTree;

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

// The folders of parts in a folder, in the order of their names.
std::vector<std::string> PartFolders(const std::string& folder, const std::string& base)
{
    // FolderEntries returns sorted names and the filter keeps their order, so callers can compare
    // the result with a sorted list.
    std::vector<std::string> found;
    for (const std::string& name : FolderEntries(folder))
        if (IsPartFolderName(name, base))
            found.push_back(name);
    return found;
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// A page's head as a run writes it, its settings naming parts (when not
// empty), then a statement that tells the page apart.
std::string PageText(const std::string& parts, const std::string& text)
{
    std::string page = "<html>\r\n\r\n<script>\r\n USETEXTLINKS = 1\r\nPRESERVESTATE = 1\r\n";
    if (!parts.empty())
        page += PartsFolderSetting(parts);
    return page + "\r\nlevel0 = gFld(\"" + text + "\")\r\n";
}

// One run: a part, then the page "page.html" that names its folder.
std::string PublishRun(const OutputFolder& folder, const TempTree& tree, const std::string& text)
{
    PartFolder parts(folder, "page");
    parts.write("1.js", text);
    parts.publish([&] { tree.file("page.html", PageText(parts.name(), text)); });
    return parts.name();
}

mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

struct stat StatusOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// Sets a mark's time, as a clock stepped back or forth would have.
void SetMarkTime(const std::string& folder, std::time_t when)
{
    const std::string mark = folder + "/" + PartsMark;
    const timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimes(mark.c_str(), times), 0) << mark;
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
    EXPECT_EQ(PageBaseOfPartFolder("a.parts-b.parts-20261224170800-256468b4"), "a.parts-b");
    EXPECT_EQ(PageBaseOfPartFolder(".parts-20261224170800-256468b4"), std::nullopt) << "a page has a name";
    EXPECT_EQ(PartsLockName("page"), ".page.parts.lock");
    EXPECT_TRUE(IsPartsLockName(".idx.parts.lock"));
    EXPECT_FALSE(IsPartsLockName("idx.parts.lock"));
    EXPECT_FALSE(IsPartsLockName("..parts.lock"));
}

// A walk knows a folder of parts by its name and its mark, or the lock of
// its page beside it: a folder merely named so is an ordinary folder.
TEST(PartFolderTest, FolderOfPartsIsKnownByItsNameAndItsMarkOrLock)
{
    TempTree tree;
    const std::string name = "idx.parts-20261224170800-256468b4";
    tree.file("marked/" + name + "/" + PartsMark);
    tree.file("earlier/" + name + "/" + EarlierPartsMark);
    tree.file("locked/" + name + "/1.js");
    tree.file("locked/.idx.parts.lock");
    tree.file("plain/" + name + "/1.js");
    tree.file("otherlock/" + name + "/1.js");
    tree.file("otherlock/.other.parts.lock");
    tree.file("misnamed/idx.parts-2026/" + std::string(PartsMark));
    for (const auto& [folder, known] : {std::pair{"marked", true}, std::pair{"earlier", true}, std::pair{"locked", true}, std::pair{"plain", false},
                                        std::pair{"otherlock", false}}) {
        EXPECT_EQ(IsPartFolderAt(tree.path(folder), name), known) << folder;
        EXPECT_EQ(IsPartFolderAt(tree.path(folder) + "/", name), known) << folder;
    }
    EXPECT_FALSE(IsPartFolderAt(tree.path("misnamed"), "idx.parts-2026"));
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
    EXPECT_EQ(FolderEntries(tree.root()), std::vector<std::string>{PartsLockName("page")});
}

TEST(PartFolderTest, PublishingKeepsThePreviousPagesPartsAndRemovesOlderOnes)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    const std::string first = PublishRun(folder, tree, "first");
    EXPECT_EQ(PartFolders(tree.root(), "page"), std::vector<std::string>{first});
    const std::string second = PublishRun(folder, tree, "second");
    EXPECT_EQ(PartFolders(tree.root(), "page"), Sorted({first, second})) << "a reader of the first page still opens its folders";
    const std::string third = PublishRun(folder, tree, "third");
    EXPECT_EQ(PartFolders(tree.root(), "page"), Sorted({second, third}));
    EXPECT_EQ(ReadFile(tree.path(third + "/1.js")), "third");
    EXPECT_EQ(ReadFile(tree.path("page.html")), PageText(third, "third"));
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
    slow.publish([&] { tree.file("page.html", PageText(slow.name(), "slow")); });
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
    EXPECT_EQ(ReadFile(tree.path("page.html")), PageText(earlier, "earlier"));
}

TEST(PartFolderTest, LeftoversOfARunThatEndedWithoutPublishingAreRemoved)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    // The name has the full form of a part folder, but no run holds it. No page was published
    // before either, so the run that follows has no previous folder to keep and only its own may
    // remain.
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
    EXPECT_EQ(ReadFile(tree.path("page.html")), PageText(second, "second"));
}

// A run killed after it marked and synced its folder but before its page's
// rename leaves the newest folder of all, and marks may carry any time (a
// clock stepped back): neither makes a later run remove the folder of the
// page in place, even one that fails, nor the replaced page's on publishing.
TEST(PartFolderTest, PageInPlaceKeepsItsFolderWhateverTheMarksSay)
{
    struct Case {
        const char* title;
        std::time_t inPlaceMark; // 0: as made
        std::time_t leftoverMark;
    };
    for (const Case& c : {Case{"KilledBeforeItsPageWasRenamed", 0, std::time(nullptr) + 1}, Case{"LeftoverMarkedInTheFuture", 0, 4000000000},
                          Case{"PageInPlaceMarkedLongAgo", 1, std::time(nullptr)}}) {
        SCOPED_TRACE(c.title);
        TempTree tree;
        const OutputFolder folder(tree.root() + "/", {});
        const std::string inPlace = PublishRun(folder, tree, "in place");
        // What a killed run leaves: its parts synced and marked, no page naming them.
        const std::string leftover = "page.parts-29991231235959-0123abcd";
        tree.file(leftover + "/1.js", "killed");
        tree.file(leftover + "/" + PartsMark);
        tree.file(leftover + "/" + EarlierPartsMark);
        SetMarkTime(tree.path(leftover), c.leftoverMark);
        if (c.inPlaceMark)
            SetMarkTime(tree.path(inPlace), c.inPlaceMark);
        {
            PartFolder failing(folder, "page");
            failing.write("1.js", "fails");
        }
        EXPECT_EQ(PartFolders(tree.root(), "page"), std::vector<std::string>{inPlace});
        EXPECT_EQ(ReadFile(tree.path(inPlace + "/1.js")), "in place");

        const std::string next = PublishRun(folder, tree, "next");
        EXPECT_EQ(PartFolders(tree.root(), "page"), Sorted({inPlace, next})) << "the replaced page's folder stays";
        SetMarkTime(tree.path(inPlace), 4000000000);
        const std::string last = PublishRun(folder, tree, "last");
        EXPECT_EQ(PartFolders(tree.root(), "page"), Sorted({next, last}));
    }
}

// The setting is taken only as a run of this page writes it, naming a real
// folder beside the page: anything else keeps no folder.
TEST(PartFolderTest, PageInPlaceNamesOnlyItsOwnRealFolder)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    const std::string id = "20261224170800-256468b4";
    tree.file("page.parts-" + id + "/1.js");
    tree.file("other.parts-" + id + "/1.js");
    tree.folder("elsewhere");
    ASSERT_EQ(::symlink(tree.path("elsewhere").c_str(), tree.path("page.parts-20261224170801-256468b4").c_str()), 0);
    struct Case {
        std::string page;
        std::optional<std::string> named;
    };
    const std::string own = "page.parts-" + id;
    const std::string setting = PartsFolderSetting(own);
    for (const Case& c : std::vector<Case>{
             {PageText(own, "own"), own},
             {PageText("other.parts-" + id, "another page's"), std::nullopt},
             {PageText("page.parts-20261224170801-256468b4", "a link"), std::nullopt},
             {PageText("page.parts-20261224170802-256468b4", "missing"), std::nullopt},
             {PageText("page.parts-2026122417080-256468b4", "no run's id"), std::nullopt},
             {PageText("", "") + setting, std::nullopt}, // after the settings: a statement's text
             {"PARTSFOLDER = \"" + own + "/\"\r\n", std::nullopt},
             {PageText("", "one page"), std::nullopt},
         }) {
        tree.file("page.html", c.page);
        const PageInPlace found = PageInPlace::Read(folder, "page.html", "page");
        EXPECT_TRUE(found.known);
        EXPECT_EQ(found.partsFolder, c.named) << c.page;
    }
    // A name the link escapes, in Big5 as the page is.
    const std::string awkward = " 索引 %#";
    tree.folder(awkward + ".parts-" + id);
    tree.file(awkward + ".html", EncodeBig5(PageText(awkward + ".parts-" + id, "awkward")));
    EXPECT_EQ(PageInPlace::Read(folder, awkward + ".html", awkward).partsFolder, awkward + ".parts-" + id);

    ASSERT_EQ(::unlink(tree.path("page.html").c_str()), 0);
    EXPECT_TRUE(PageInPlace::Read(folder, "page.html", "page").known) << "no page needs nothing";
    ASSERT_EQ(::mkfifo(tree.path("page.html").c_str(), 0600), 0);
    const PageInPlace fifo = PageInPlace::Read(folder, "page.html", "page");
    EXPECT_TRUE(fifo.known && !fifo.partsFolder) << "a pipe is no page, and is not opened";
}

// A page the run cannot read says nothing of what it needs: nothing goes.
TEST(PartFolderTest, PageThatCannotBeReadKeepsEveryFolder)
{
    TempTree tree;
    tree.folder("out");
    const std::string seen = test::InChild([&]() -> std::string {
        if (::geteuid() == 0 && (::chmod(tree.root().c_str(), 0755) != 0 || ::chown(tree.path("out").c_str(), Nobody, NoGroup) != 0))
            return "cannot open the folder to nobody";
        if (!test::BecomeOrdinaryUser())
            return "cannot become nobody";
        try {
            const OutputFolder folder(tree.path("out/"), {});
            PartFolder parts(folder, "page");
            parts.publish([&] { tree.file("out/page.html", PageText(parts.name(), "page")); });
            tree.file("out/page.parts-20200101000000-0123abcd/1.js", "killed");
            if (::chmod(tree.path("out/page.html").c_str(), 0) != 0)
                return "chmod failed";
            if (PageInPlace::Read(folder, "page.html", "page").known)
                return "read a page it may not read";
            {
                PartFolder failing(folder, "page");
            }
            return std::to_string(PartFolders(tree.path("out"), "page").size());
        } catch (const std::exception& error) {
            return error.what();
        }
    });
    EXPECT_EQ(seen, "2");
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
    parts.publish([&] { tree.file("out/page.html", PageText(parts.name(), "page")); });
    EXPECT_EQ(ReadFile(tree.path("elsewhere/keep.txt")), "keep");
    struct stat status {};
    EXPECT_EQ(::lstat(tree.path("out/" + link).c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

// A folder that cannot be removed (something stands in it that is no
// file) stays, and is told once though both of the run's removals meet it.
TEST(PartFolderTest, FolderThatCannotBeRemovedIsToldOnce)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    const std::string stuck = "page.parts-20200101000000-0123abcd";
    tree.folder(stuck + "/inner");
    tree.file(stuck + "/1.js");
    std::vector<std::string> warnings;
    PartsEvents events;
    events.warning = [&](const std::string& text) { warnings.push_back(text); };
    PartFolder parts(folder, "page", "page.html", std::nullopt, events);
    parts.publish([&] { tree.file("page.html", PageText(parts.name(), "page")); });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "the folder of parts " + tree.path(stuck) + " could not be removed: Directory not empty");
    EXPECT_EQ(FolderEntries(tree.path(stuck)), std::vector<std::string>{"inner"});
}

// A leftover folder of many files, as a large tree's run leaves: count
// files and the mark, as a published run's folder holds.
std::string LeftoverFolder(const TempTree& tree, const std::string& name, int count)
{
    for (int i = 0; i < count; ++i)
        tree.file(name + "/" + std::to_string(i) + ".js", "part");
    tree.file(name + "/" + PartsMark);
    return name;
}

// Large folders go whole, their files removed by several threads at once, and
// the rules stay: the page in place's folder and a folder that holds a folder
// are kept, a link is neither followed nor removed, and what stays is told
// once.
TEST(PartFolderTest, LargeFoldersGoWholeAndTheKeptStay)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    const std::string inPlace = LeftoverFolder(tree, "page.parts-20200103000000-0123abcd", 1000);
    tree.file("page.html", PageText(inPlace, "in place"));
    const std::string older = LeftoverFolder(tree, "page.parts-20200102000000-0123abcd", 1000);
    const std::string stuck = LeftoverFolder(tree, "page.parts-20200101000000-0123abcd", 1000);
    tree.folder(stuck + "/inner");
    tree.file("elsewhere/1.js", "keep");
    const std::string link = "page.parts-20200104000000-0123abcd";
    ASSERT_EQ(::symlink(tree.path("elsewhere").c_str(), tree.path(link).c_str()), 0);
    std::vector<std::string> warnings;
    PartsEvents events;
    events.warning = [&](const std::string& text) { warnings.push_back(text); };
    PartFolder parts(folder, "page", "page.html", std::nullopt, events);
    parts.write("1.js", "new");
    parts.publish([&] { tree.file("page.html", PageText(parts.name(), "new")); });
    EXPECT_FALSE(Exists(tree.path(older)));
    EXPECT_EQ(FolderEntries(tree.path(inPlace)).size(), 1001u) << "the replaced page's folder stays whole";
    EXPECT_EQ(Sorted(FolderEntries(tree.path(stuck))), Sorted({PartsMark, "inner"})) << "its files gone, its mark kept";
    EXPECT_EQ(ReadFile(tree.path("elsewhere/1.js")), "keep");
    EXPECT_TRUE(S_ISLNK(StatusOf(tree.path(link)).st_mode));
    EXPECT_EQ(warnings, std::vector<std::string>{"the folder of parts " + tree.path(stuck) + " could not be removed: Directory not empty"});
}

// A stop ends the removal between two files: what it did not reach stays
// with its mark, so that it is still known for a folder of parts, and is no
// failure; the next removal takes the rest.
TEST(PartFolderTest, StoppedRemovalLeavesTheRestForTheNext)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    const std::vector<std::string> leftovers{LeftoverFolder(tree, "page.parts-20200101000000-0123abcd", 600),
                                             LeftoverFolder(tree, "page.parts-20200102000000-0123abcd", 600)};
    std::stop_source stop;
    stop.request_stop();
    {
        PartFolderSweep stopped(folder, "page", {});
        stopped.remove(stop.get_token());
        EXPECT_TRUE(stopped.failures().empty());
    }
    for (const std::string& name : leftovers) {
        EXPECT_EQ(FolderEntries(tree.path(name)).size(), 601u) << name;
        EXPECT_TRUE(IsPartFolderAt(tree.root() + "/", name)) << name;
    }
    PartFolderSweep next(folder, "page", {});
    next.remove();
    EXPECT_TRUE(next.failures().empty());
    EXPECT_EQ(PartFolders(tree.root(), "page"), std::vector<std::string>{});
}

// The folder takes the earlier page's bits, with x where the page has r
// and rwx for its owner; its files take the page's bits; as root both take
// the page's owner and group, and a later run removes them all the same.
// A new page's parts follow the umask.
TEST(PartFolderTest, PartsAreAsPrivateAsTheirPage)
{
    struct Case {
        std::optional<mode_t> page;
        mode_t umask;
        mode_t folder;
        mode_t file;
        bool ownOwner = false; // the page is the run's user's: no part needs an owner given
    };
    for (const Case& c : {Case{0600, 022, 0700, 0600}, Case{0640, 077, 0750, 0640}, Case{0644, 077, 0755, 0644}, Case{0444, 022, 0755, 0444},
                          Case{0604, 022, 0705, 0604}, Case{std::nullopt, 077, 0700, 0600}, Case{std::nullopt, 022, 0755, 0644},
                          Case{0644, 077, 0755, 0644, true}, Case{0600, 022, 0700, 0600, true}}) {
        SCOPED_TRACE(c.page ? std::to_string(*c.page) + (c.ownOwner ? " of the run's user" : "") : "new page");
        const uid_t owner = c.ownOwner ? ::geteuid() : Nobody;
        const gid_t group = c.ownOwner ? ::getegid() : NoGroup;
        TempTree tree;
        const OutputFolder folder(tree.root() + "/", {});
        std::optional<KeptAttributes> kept;
        if (c.page) {
            kept = KeptAttributes{*c.page, std::nullopt, std::nullopt};
            if (::geteuid() == 0) {
                kept->owner = owner;
                kept->group = group;
            }
        }
        const mode_t before = ::umask(c.umask);
        std::string name;
        {
            PartFolder parts(folder, "page", "page.html", kept, {});
            name = parts.name();
            parts.write("1.js", "part");
            parts.publish([&] { tree.file("page.html", PageText(parts.name(), "page")); });
        }
        ::umask(before);
        EXPECT_EQ(ModeOf(tree.path(name)), c.folder);
        for (const std::string& file : {std::string("1.js"), std::string(PartsMark)}) {
            EXPECT_EQ(ModeOf(tree.path(name + "/" + file)), c.file) << file;
            if (c.page && ::geteuid() == 0) {
                EXPECT_EQ(StatusOf(tree.path(name + "/" + file)).st_uid, owner) << file;
                EXPECT_EQ(StatusOf(tree.path(name + "/" + file)).st_gid, group) << file;
            }
        }
        if (c.page && ::geteuid() == 0) {
            EXPECT_EQ(StatusOf(tree.path(name)).st_uid, owner);
            EXPECT_EQ(StatusOf(tree.path(name)).st_gid, group);
        }
        PublishRun(folder, tree, "second");
        PublishRun(folder, tree, "third");
        EXPECT_FALSE(Exists(tree.path(name))) << "a later run removes it";
    }
}

// A run that writes the one page to a name that had split pages: their
// folders go once its page is in place, but the replaced page's, until the
// next run, which takes the lock away with the last folder.
TEST(PartFolderTest, OnePageRunRemovesTheFoldersOfEarlierSplitPages)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    PublishRun(folder, tree, "first");
    const std::string second = PublishRun(folder, tree, "second");
    tree.file("page.parts-20200101000000-0123abcd/1.js", "killed");
    const auto onePage
        = [&](const std::string& text) { PutOnePageInPlace(folder, "page", "page.html", {}, [&] { tree.file("page.html", PageText("", text)); }); };
    onePage("one");
    EXPECT_EQ(PartFolders(tree.root(), "page"), std::vector<std::string>{second}) << "the replaced page's folder stays";
    EXPECT_FALSE(Exists(tree.path(CurrentPartsScriptName("page")))) << "the page in place has no parts";
    EXPECT_EQ(ReadFile(tree.path("page.html")), PageText("", "one"));
    onePage("again");
    EXPECT_EQ(FolderEntries(tree.root()), std::vector<std::string>{"page.html"}) << "no folder, no lock";
    onePage("once more");
    EXPECT_EQ(FolderEntries(tree.root()), std::vector<std::string>{"page.html"});
    const std::string split = PublishRun(folder, tree, "split again");
    EXPECT_EQ(FolderEntries(tree.root()), Sorted({CurrentPartsScriptName("page"), PartsLockName("page"), "page.html", split}));
}

// The script as a page reads it: its folder as the page's own setting
// writes it, escapes and all.
TEST(PartFolderTest, ScriptNamesTheFolderAsThePagesSettingDoes)
{
    EXPECT_EQ(CurrentPartsScriptName("page"), ".page.parts-current.js");
    EXPECT_TRUE(IsCurrentPartsScriptName(".idx.parts-current.js"));
    EXPECT_FALSE(IsCurrentPartsScriptName("idx.parts-current.js"));
    EXPECT_FALSE(IsCurrentPartsScriptName("..parts-current.js"));
    for (const std::string name : {"page.parts-20261224170800-256468b4", "a #b%c\u4e2d.parts-20261224170800-256468b4"}) {
        const std::string setting = PartsFolderSetting(name);
        const std::string quoted = setting.substr(setting.find('"'), setting.rfind('"') + 1 - setting.find('"'));
        EXPECT_EQ(DecodeBig5(CurrentPartsScript::Text(name)), "treeCurrentParts(" + quoted + ")\r\n") << name;
    }
}

// Each published page is named by the script once it is in place.
TEST(PartFolderTest, PublishingNamesThePagesFolderInTheScript)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    const std::string script = tree.path(CurrentPartsScriptName("page"));
    const std::string first = PublishRun(folder, tree, "first");
    EXPECT_EQ(ReadFile(script), CurrentPartsScript::Text(first));
    PartFolder failing(folder, "page");
    EXPECT_THROW(failing.publish([] { throw std::runtime_error("the page cannot be renamed"); }), std::runtime_error);
    EXPECT_EQ(ReadFile(script), CurrentPartsScript::Text(first)) << "a page that never came";
    const std::string second = PublishRun(folder, tree, "second");
    EXPECT_EQ(ReadFile(script), CurrentPartsScript::Text(second));
}

// A stop that comes once the page is in place fails nothing: the script
// that would name its folder is left to the next run, and names a folder
// that stays.
TEST(PartFolderTest, StopOnceThePageIsInPlaceLeavesTheScriptToTheNextRun)
{
    TempTree tree;
    bool stop = false;
    const OutputFolder folder(tree.root() + "/", [&] { return stop; });
    const std::string first = PublishRun(folder, tree, "first");
    std::string second;
    {
        PartFolder parts(folder, "page");
        second = parts.name();
        parts.write("1.js", "second");
        EXPECT_NO_THROW(parts.publish([&] {
            tree.file("page.html", PageText(parts.name(), "second"));
            stop = true;
        }));
    }
    EXPECT_EQ(ReadFile(tree.path("page.html")), PageText(second, "second"));
    EXPECT_EQ(ReadFile(tree.path(CurrentPartsScriptName("page"))), CurrentPartsScript::Text(first));
    EXPECT_EQ(PartFolders(tree.root(), "page"), Sorted({first, second}));
    stop = false;
    const std::string third = PublishRun(folder, tree, "third");
    EXPECT_EQ(ReadFile(tree.path(CurrentPartsScriptName("page"))), CurrentPartsScript::Text(third));
}

// A run that died between its page's rename and the script's left the
// script naming the replaced page's folder, which the next run removes as a
// leftover: that run sets the script right first, or removes it where the
// page in place has no parts; where it can do neither, no folder goes.
TEST(PartFolderTest, RunThatStartsSetsTheScriptRightBeforeAnyFolderGoes)
{
    struct Case {
        const char* title;
        bool pageWithParts;
        bool scriptStuck; // a folder at the script's name, which no file replaces
    };
    for (const Case& c : {Case{"PageWithParts", true, false}, Case{"PageWithoutParts", false, false}, Case{"ScriptStuck", true, true}}) {
        SCOPED_TRACE(c.title);
        TempTree tree;
        const OutputFolder folder(tree.root() + "/", {});
        const std::string script = tree.path(CurrentPartsScriptName("page"));
        const std::string first = PublishRun(folder, tree, "first");
        const std::string second = PublishRun(folder, tree, "second");
        if (!c.pageWithParts)
            tree.file("page.html", PageText("", "one page"));
        if (c.scriptStuck) {
            ASSERT_EQ(::unlink(script.c_str()), 0);
            tree.file(CurrentPartsScriptName("page") + "/inner", "in the way");
        } else {
            tree.file(CurrentPartsScriptName("page"), CurrentPartsScript::Text(first));
        }
        {
            const PartFolder starting(folder, "page");
            if (c.scriptStuck) {
                EXPECT_TRUE(std::filesystem::is_directory(script));
            } else if (c.pageWithParts) {
                EXPECT_EQ(ReadFile(script), CurrentPartsScript::Text(second));
            } else {
                EXPECT_FALSE(Exists(script));
            }
        }
        std::vector<std::string> kept{second};
        if (c.scriptStuck)
            kept.insert(kept.begin(), first);
        else if (!c.pageWithParts)
            kept.clear(); // a page without parts needs none
        EXPECT_EQ(PartFolders(tree.root(), "page"), Sorted(kept));
    }
}

TEST(PartFolderTest, LockIsHeldByOneRunAtATime)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    const std::string path = tree.path(PartsLockName("page"));
    {
        const PartsLock lock(folder, "page", {});
        EXPECT_EQ(ModeOf(path), 0600u);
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

// Whatever another could hold stands no longer at the lock's name once the
// run has it: a link (its target untouched), a pipe (never opened), a lock
// others may open, held meanwhile, and, as root, another user's. A folder
// there fails the run, naming it.
TEST(PartFolderTest, LockReplacesWhatAnotherCouldHold)
{
    TempTree tree;
    const std::string name = PartsLockName("page");
    tree.file("target", "untouched");
    tree.folder("link");
    ASSERT_EQ(::symlink(tree.path("target").c_str(), tree.path("link/" + name).c_str()), 0);
    tree.folder("pipe");
    ASSERT_EQ(::mkfifo(tree.path("pipe/" + name).c_str(), 0600), 0);
    tree.file("open/" + name);
    ASSERT_EQ(::chmod(tree.path("open/" + name).c_str(), 0644), 0);
    const int held = ::open(tree.path("open/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_SH), 0);
    std::vector<std::string> cases{"link/", "pipe/", "open/"};
    if (::geteuid() == 0) {
        tree.file("foreign/" + name);
        ASSERT_EQ(::chmod(tree.path("foreign/" + name).c_str(), 0600), 0);
        ASSERT_EQ(::chown(tree.path("foreign/" + name).c_str(), Nobody, NoGroup), 0);
        cases.push_back("foreign/");
    }
    // Should the run wait for what it was to replace, it gives up, and the test fails.
    int tries = 0;
    PartsEvents impatient;
    impatient.carryOn = [&] { return ++tries < 250; };
    for (const std::string& sub : cases) {
        const OutputFolder folder(tree.path(sub), {});
        {
            const PartsLock lock(folder, "page", impatient);
            const struct stat status = StatusOf(tree.path(sub + name));
            EXPECT_TRUE(S_ISREG(status.st_mode)) << sub;
            EXPECT_EQ(status.st_mode & 07777, 0600u) << sub;
            EXPECT_EQ(status.st_uid, ::geteuid()) << sub;
        }
        EXPECT_EQ(FolderEntries(tree.path(sub)), std::vector<std::string>{name}) << sub << ": no temporary file is left";
    }
    ::close(held);
    EXPECT_EQ(ReadFile(tree.path("target")), "untouched");

    tree.folder("folder/" + name);
    const OutputFolder folder(tree.path("folder/"), {});
    try {
        const PartsLock lock(folder, "page", {});
        ADD_FAILURE() << "a folder at the lock's name";
    } catch (const std::system_error& error) {
        EXPECT_EQ(std::string(error.what()), "cannot lock " + tree.path("folder/" + name) + ": a folder stands at its name: Is a directory");
    }
    EXPECT_THROW(PartFolder(folder, "page"), std::system_error);
    EXPECT_TRUE(PartFolders(tree.path("folder"), "page").empty());
}

// The wait polls: the host is asked to carry on between tries, told once
// after about a second, and a false answer or a stop ends the wait at once.
TEST(PartFolderTest, WaitingForTheLockYieldsTellsOnceAndStops)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    std::optional<PartsLock> holder(std::in_place, folder, "page", PartsEvents{});
    std::vector<std::string> told;
    int asked = 0;
    int askedWhenTold = -1;
    PartsEvents events;
    events.waitingForLock = [&](const std::string& path) {
        told.push_back(path);
        askedWhenTold = asked;
    };
    // Ten tries after it was told, the other run lets go.
    events.carryOn = [&] {
        ++asked;
        if (askedWhenTold >= 0 && asked == askedWhenTold + 10)
            holder.reset();
        return true;
    };
    {
        const PartsLock lock(folder, "page", events);
        EXPECT_EQ(told, std::vector<std::string>{tree.path(PartsLockName("page"))});
        EXPECT_GT(askedWhenTold, 1) << "asked while it waited";
        EXPECT_EQ(asked, askedWhenTold + 10);
    }

    holder.emplace(folder, "page", PartsEvents{});
    told.clear();
    events.carryOn = [&] { return told.empty(); };
    EXPECT_THROW(PartsLock(folder, "page", events), Stopped);
    EXPECT_EQ(told.size(), 1u);

    bool stop = false;
    const OutputFolder stoppable(tree.root() + "/", [&] { return stop; });
    events.carryOn = [&] {
        stop = true;
        return true;
    };
    EXPECT_THROW(PartFolder(stoppable, "page", "page.html", std::nullopt, events), Stopped);
    EXPECT_TRUE(PartFolders(tree.root(), "page").empty());
}

} // namespace
} // namespace corvasel
