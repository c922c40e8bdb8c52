// build/corvasel says what a run left out: one summary line per kind on
// standard error after the count, under -q only what it could not read;
// --strict puts nothing in place and exits 3; the JSON listing carries each
// folder that could not be opened.
#include "ProgramFixture.h"
#include "support/TempTree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace corvasel::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

const std::string ReadOnlyLine = "corvasel: left out: 1 read-only file (--read-only lists it)\n";
const std::string ProtectedLine = "corvasel: left out: 1 file you may not read (--protected lists it)\n";
const std::string DanglingLine = "corvasel: left out: 1 dangling symlink (--dangling lists it)\n";
const std::string WithheldLine = "corvasel: the page was not put in place (--strict), as entries were left out; an earlier page stays as it was\n";

class ProgramLeftOutTest : public ProgramFixture {
protected:
    // a.txt, ro.txt (read-only), protected.txt (only its owner may read it),
    // locked/ (no one but root may open it, one file inside) and a dangling
    // symlink. The program runs as nobody, who owns none of it.
    void makeTreeWithOmissions() const
    {
        m_tree.file("tree/a.txt", "a");
        ASSERT_EQ(::chmod(m_tree.file("tree/ro.txt", "r").c_str(), 0444), 0);
        ASSERT_EQ(::chmod(m_tree.file("tree/protected.txt", "p").c_str(), 0600), 0);
        m_tree.file("tree/locked/inside.txt", "i");
        ASSERT_EQ(::chmod(m_tree.path("tree/locked").c_str(), 0), 0);
        ASSERT_EQ(::symlink("nowhere", m_tree.path("tree/dangling").c_str()), 0);
    }

    std::string lockedLine(const std::string& folders) const { return "corvasel: left out: 1 folder that could not be opened: " + folders + "\n"; }

    ProgramResult convertAsNobody(const std::vector<std::string>& options) const { return convert(options, "out/page", asUnprivilegedUser()); }

    // The walk's fault shim set by one variable (CORVASEL_SHIM_…=NAME).
    ProgramResult convertWithWalkFault(const std::string& fault, const std::vector<std::string>& options) const
    {
        Program shimmed(CORVASEL_PROGRAM);
        Launch launch;
        launch.environment = {"LD_PRELOAD=" CORVASEL_WALK_FAULT_SHIM, AsanOptionsBesideAShim(), fault};
        return shimmed.run(convertArguments(options, "out/page"), work(), launch);
    }
};

struct SummaryCase {
    const char* title;
    std::vector<std::string> options;
    int exitCode;
    bool countPrinted;
    std::vector<std::string> listed; // on the page; none when it is withheld
    bool readOnlyLine;
    bool protectedLine;
    bool danglingLine;
    bool withheld;

    friend void PrintTo(const SummaryCase& value, std::ostream* out) { *out << value.title; }
};

class ProgramLeftOutSummaryTest : public ProgramLeftOutTest, public testing::WithParamInterface<SummaryCase> {};

TEST_P(ProgramLeftOutSummaryTest, EachKindHasOneLineAfterTheCount)
{
    const SummaryCase& summary = GetParam();
    makeTreeWithOmissions();
    const ProgramResult result = convertAsNobody(summary.options);

    EXPECT_EQ(result.exitCode, summary.exitCode) << result.err;
    EXPECT_EQ(result.out, summary.countPrinted ? CountAndPage(summary.listed.size(), "out/page.html") : "");
    std::string expected;
    if (summary.readOnlyLine)
        expected += ReadOnlyLine;
    if (summary.protectedLine)
        expected += ProtectedLine;
    expected += lockedLine(tree() + "/locked");
    if (summary.danglingLine)
        expected += DanglingLine;
    if (summary.withheld)
        expected += WithheldLine;
    EXPECT_EQ(result.err, expected);
    if (summary.withheld) {
        EXPECT_EQ(FolderEntries(m_tree.path("work/out")), GlyphsAnd({})) << "no page, not even an empty one";
        return;
    }
    EXPECT_EQ(Sorted(ListedNames(ReadFile(m_tree.path("work/out/page.html")))), Sorted(summary.listed));
}

INSTANTIATE_TEST_SUITE_P(Runs, ProgramLeftOutSummaryTest,
                         testing::Values(SummaryCase{"ByDefault", {}, 0, true, {"a.txt"}, true, true, true, false},
                                         // What the switches leave out needs no person: only the folder that could not be opened is said.
                                         SummaryCase{"Quiet", {"-q"}, 0, false, {"a.txt"}, false, false, false, false},
                                         SummaryCase{"Strict", {"--strict"}, 3, false, {}, true, true, true, true},
                                         SummaryCase{"QuietAndStrict", {"-q", "--strict"}, 3, false, {}, true, true, true, true},
                                         SummaryCase{"ReadOnlyListed", {"--read-only"}, 0, true, {"a.txt", "ro.txt"}, false, true, true, false},
                                         SummaryCase{"DanglingListed", {"--dangling"}, 0, true, {"a.txt", "dangling"}, true, true, false, false},
                                         SummaryCase{"EverySwitch",
                                                     {"--read-only", "--protected", "--dangling"},
                                                     0,
                                                     true,
                                                     {"a.txt", "dangling", "protected.txt", "ro.txt"},
                                                     false,
                                                     false,
                                                     false,
                                                     false}),
                         [](const testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.title); });

// Nothing left out but by convention: no line, and --strict changes nothing.
TEST_F(ProgramLeftOutTest, HiddenSystemAndUnmatchedEntriesNeedNoLine)
{
    m_tree.file("tree/a.txt");
    ASSERT_EQ(::chmod(m_tree.file("tree/.hidden-ro.txt").c_str(), 0444), 0);
    ASSERT_EQ(::mkfifo(m_tree.path("tree/fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("nowhere", m_tree.path("tree/.hidden-link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", m_tree.path("tree/gone.tmp").c_str()), 0);
    ASSERT_EQ(::chmod(m_tree.file("tree/old.tmp").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(m_tree.file("tree/skip.doc").c_str(), 0444), 0);
    m_tree.file("tree/.locked/x");
    ASSERT_EQ(::chmod(m_tree.path("tree/.locked").c_str(), 0), 0);
    m_tree.file("tree/cache/x");
    ASSERT_EQ(::chmod(m_tree.path("tree/cache").c_str(), 0), 0);

    const ProgramResult result = convert({"--strict", "-p", "*.txt;*.tmp", "--exclude", "*.tmp;cache"}, "out/page", asUnprivilegedUser());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, CountAndPage(1, "out/page.html"));
}

// A folder below the depth limit is never opened, so it is not missed either.
TEST_F(ProgramLeftOutTest, FoldersBeyondTheDepthAreNotCounted)
{
    m_tree.file("tree/a.txt");
    m_tree.file("tree/sub/locked/x");
    ASSERT_EQ(::chmod(m_tree.path("tree/sub/locked").c_str(), 0), 0);

    ProgramResult result = convert({"-d", "2"}, "out/page", asUnprivilegedUser());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    result = convert({"-d", "3"}, "out/page", asUnprivilegedUser());
    EXPECT_EQ(result.err, lockedLine(tree() + "/sub/locked"));
}

// The first few folders are named in the order of the walk; the count holds them all.
TEST_F(ProgramLeftOutTest, FirstFoldersAreNamedAndTheRestCounted)
{
    for (const char* name : {"e", "b", "d", "a", "c"}) {
        m_tree.file(std::string("tree/") + name + "/x");
        ASSERT_EQ(::chmod(m_tree.path(std::string("tree/") + name).c_str(), 0), 0);
    }
    const ProgramResult result = convert({"-q"}, "out/page", asUnprivilegedUser());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              "corvasel: left out: 5 folders that could not be opened: " + tree() + "/a, " + tree() + "/b, " + tree() + "/c and 2 more\n");
}

// An entry removed between the listing of its folder and the look at it.
TEST_F(ProgramLeftOutTest, EntryThatVanishedIsCounted)
{
    m_tree.file("tree/a.txt");
    m_tree.file("tree/b.txt");
    const ProgramResult result = convertWithWalkFault("CORVASEL_SHIM_VANISH=b.txt", {});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, CountAndPage(1, "out/page.html"));
    EXPECT_EQ(result.err, "corvasel: left out: 1 entry that vanished during the run\n");
    EXPECT_FALSE(fs::exists(m_tree.path("tree/b.txt")));
}

// The listing names each folder that could not be opened where the walk met
// it, among the subfolders, with the reason, and counts it.
TEST_F(ProgramLeftOutTest, ListingCarriesUnopenedFoldersWithAnError)
{
    makeTreeWithOmissions();
    m_tree.file("tree/m/inside.txt");
    m_tree.file("tree/z/inside.txt");
    const ProgramResult result = convertAsNobody({"--json", "out/list.json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string listing = ReadFile(m_tree.path("work/out/list.json"));
    const std::string locked
        = "    {\"type\":\"directory\",\"name\":\"locked\",\"path\":\"" + tree() + "/locked\",\"error\":\"Permission denied\",\"contents\":[]},\n";
    const auto at = listing.find(locked);
    ASSERT_NE(at, std::string::npos) << listing;
    EXPECT_LT(at, listing.find("\"name\":\"m\"")) << listing;
    EXPECT_LT(at, listing.find("\"name\":\"a.txt\"")) << listing;
    // The report counts what was left out, by kind, as the summary lines do.
    EXPECT_NE(listing.find("{\"type\":\"report\",\"directories\":4,\"files\":3,\"left_out\":{\"read_only_files\":1,\"protected_files\":1,"
                           "\"dangling_links\":1,\"unopened_folders\":1,\"vanished\":0}}\n]\n"),
              std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("inside.txt\",\"path\":\"" + tree() + "/locked"), std::string::npos) << listing;
}

// A folder that was listed but could not be opened when the walk came to it
// has its warning line, its summary line and its entry in the listing.
TEST_F(ProgramLeftOutTest, FolderRefusedDuringTheRunIsInTheListingToo)
{
    m_tree.file("tree/a/a.txt");
    m_tree.file("tree/b/inside.txt");
    m_tree.file("tree/c/c.txt");
    const ProgramResult result = convertWithWalkFault("CORVASEL_SHIM_REFUSE=b", {"--json", "out/list.json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "corvasel: warning: skipped folder " + tree() + "/b: Permission denied\n" + lockedLine(tree() + "/b"));
    const std::string listing = ReadFile(m_tree.path("work/out/list.json"));
    const std::string refused
        = "    {\"type\":\"directory\",\"name\":\"b\",\"path\":\"" + tree() + "/b\",\"error\":\"Permission denied\",\"contents\":[]},\n";
    const auto at = listing.find(refused);
    ASSERT_NE(at, std::string::npos) << listing;
    EXPECT_GT(at, listing.find("\"name\":\"a\"")) << listing;
    EXPECT_LT(at, listing.find("\"name\":\"c\"")) << listing;
    EXPECT_NE(listing.find("{\"type\":\"report\",\"directories\":4,\"files\":2,\"left_out\":{\"read_only_files\":0,\"protected_files\":0,"
                           "\"dangling_links\":0,\"unopened_folders\":1,\"vanished\":0}}"),
              std::string::npos)
        << listing;
}

// --strict keeps the last good page: a run that left a folder out puts
// nothing in place, the earlier page, its listing and its parts stay as they
// were, and a split run takes its own folder of parts away again. A folder
// refused as the walk enters it is what a split run counts too.
TEST_F(ProgramLeftOutTest, StrictKeepsTheLastGoodPageItsListingAndParts)
{
    m_tree.file("tree/a/a.txt");
    m_tree.file("tree/b/inside.txt");
    for (int i = 0; i < 5; ++i)
        m_tree.file("tree/c/c" + std::to_string(i) + ".txt");
    const std::string out = m_tree.path("work/out");
    for (const bool split : {false, true}) {
        fs::remove_all(out);
        std::vector<std::string> options{"--json", "out/list.json"};
        if (split)
            options.push_back("--split");
        Program program(CORVASEL_PROGRAM);
        Launch launch;
        launch.environment = {"CORVASEL_PART_ENTRIES=2"};
        const ProgramResult good = program.run(convertArguments(options, "out/page"), work(), launch);
        ASSERT_EQ(good.exitCode, 0) << good.err;
        const std::vector<std::string> before = FolderEntries(out);
        const std::string page = ReadFile(out + "/page.html");
        const std::string listing = ReadFile(out + "/list.json");
        std::map<std::string, std::string> parts;
        for (const std::string& name : before)
            if (name.starts_with("page.parts-"))
                for (const std::string& part : FolderEntries(out + "/" + name))
                    parts[name + "/" + part] = ReadFile(out + "/" + name + "/" + part);
        ASSERT_EQ(parts.empty(), !split);

        options.push_back("--strict");
        launch.environment.insert(launch.environment.end(),
                                  {"LD_PRELOAD=" CORVASEL_WALK_FAULT_SHIM, AsanOptionsBesideAShim(), "CORVASEL_SHIM_REFUSE=b"});
        const ProgramResult strict = program.run(convertArguments(options, "out/page"), work(), launch);
        EXPECT_EQ(strict.exitCode, 3) << strict.err;
        EXPECT_EQ(strict.out, "");
        EXPECT_EQ(strict.err, "corvasel: warning: skipped folder " + tree() + "/b: Permission denied\n" + lockedLine(tree() + "/b") + WithheldLine);
        EXPECT_EQ(FolderEntries(out), before) << "split " << split;
        EXPECT_EQ(ReadFile(out + "/page.html"), page);
        EXPECT_EQ(ReadFile(out + "/list.json"), listing);
        for (const auto& [part, bytes] : parts)
            EXPECT_EQ(ReadFile(out + "/" + part), bytes) << part;
    }
}

// A split run has no counting walk; its listing walk says what it left out,
// line for line and count for count as the one page does, --strict and
// exclusions by path included.
TEST_F(ProgramLeftOutTest, SplitRunSaysWhatItLeftOutAsTheOnePageDoes)
{
    makeTreeWithOmissions();
    ASSERT_EQ(::chmod(m_tree.file("tree/sub/ro.txt", "r").c_str(), 0444), 0);
    m_tree.file("tree/sub/closed/x");
    ASSERT_EQ(::chmod(m_tree.path("tree/sub/closed").c_str(), 0), 0);
    ASSERT_EQ(::symlink("nowhere", m_tree.path("tree/sub/gone").c_str()), 0);
    const std::vector<std::vector<std::string>> optionSets{
        {}, {"--strict"}, {"-q", "--read-only"}, {"--exclude", "/sub/ro.txt;/locked"}, {"--exclude", "sub/closed", "--protected"}, {"-d", "1"}};
    for (const std::vector<std::string>& options : optionSets) {
        std::vector<std::string> split = options;
        split.push_back("--split");
        const ProgramResult onePage = convert(options, "out/one", asUnprivilegedUser());
        const ProgramResult splitPage = convert(split, "out/split", asUnprivilegedUser());
        const std::string title = ::testing::PrintToString(options);
        EXPECT_NE(onePage.err, "") << title;
        EXPECT_EQ(splitPage.err, onePage.err) << title;
        EXPECT_EQ(splitPage.exitCode, onePage.exitCode) << title;
        const auto countLine = [](const std::string& out) { return out.substr(0, out.find('\n')); };
        EXPECT_EQ(countLine(splitPage.out), countLine(onePage.out)) << title;
    }
}

TEST_F(ProgramLeftOutTest, EntryThatVanishedInASplitRunIsCounted)
{
    const std::string vanished = "corvasel: left out: 1 entry that vanished during the run\n";
    m_tree.file("tree/a.txt");
    m_tree.file("tree/sub/b.txt");
    const ProgramResult quiet = convertWithWalkFault("CORVASEL_SHIM_VANISH=b.txt", {"--split", "-q"});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, vanished);
    m_tree.file("tree/sub/b.txt"); // the shim took it away
    const ProgramResult strict = convertWithWalkFault("CORVASEL_SHIM_VANISH=b.txt", {"--split", "-q", "--strict"});
    EXPECT_EQ(strict.exitCode, 3);
    EXPECT_EQ(strict.err, vanished + WithheldLine);
}

} // namespace
} // namespace corvasel::test
