// Exit statuses and what build/corvasel prints and writes, run as a child
// process on real folders.

#include "ProgramFixture.h"

#include <ostream>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace corvasel::test {
namespace {

namespace fs = std::filesystem;

// Runs the program on real folders and checks what a caller can see: the exit status, both output
// streams and the exact contents of the folders afterwards. Status 0 is a finished run, even one
// with a warning, 1 is a run that failed and 2 is a mistake in the command line. Failed runs start
// their error output with the text below, followed by a cause, while most usage errors end with a
// hint at the help. Folder listings are compared whole, so a leftover file fails a test as surely
// as a missing one.
const char* const FailureText = "此路徑無法寫入!!\n";

class ProgramOutcomeTest : public ProgramFixture {};

TEST_F(ProgramOutcomeTest, SuccessPrintsTheCountAndWritesPageAndGlyphs)
{
    makeSmallTree();
    const ProgramResult result = convert({}, "out/page");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, CountAndPage(3, "out/page.html"));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(FolderEntries(m_tree.path("work/out")), GlyphsAnd({"page.html"}));

    const std::string page = ReadFile(m_tree.path("work/out/page.html"));
    // The page uses CRLF line ends, down to its last line.
    EXPECT_TRUE(page.ends_with("\r\n"));
    EXPECT_EQ(DocumentStatements(page),
              (std::vector<std::string>{
                  "insDoc(aux3, gLnk(\"B\", \"c.md\", \"" + tree() + "/sub/deeper/c.md\"))",
                  "insDoc(aux2, gLnk(\"B\", \"b.png\", \"" + tree() + "/sub/b.png\"))",
                  "insDoc(aux1, gLnk(\"B\", \"a.txt\", \"" + tree() + "/a.txt\"))",
              }));
    // The top folder hangs from level0 and becomes aux1, the variable that the statement for a.txt
    // above refers to.
    EXPECT_NE(page.find("aux1 = insFld(level0, gFld(\"{tree}\", \"javascript:undefined\"))"), std::string::npos);
}

struct LargePageCase {
    // Kept as text because it goes unchanged into an environment variable.
    const char* bytes; // as the page file's size reads
    std::vector<std::string> options;
    const char* err;
    const char* out;

    friend void PrintTo(const LargePageCase& value, std::ostream* out) { *out << value.bytes << " bytes"; }
};

class LargePageTest : public ProgramFixture, public testing::WithParamInterface<LargePageCase> {};

TEST_P(LargePageTest, PageOverTheLimitIsNamedOnStandardErrorWithSplit)
{
    makeSmallTree();
    // The preloaded library makes the page's size read as the given number, so no page of hundreds
    // of megabytes has to be written. AddressSanitizer by default objects to a library loaded
    // ahead of its runtime, hence the options set next. All of this must be in the environment
    // before the program starts.
    m_program.setEnvironment("LD_PRELOAD=" CORVASEL_PROGRAM_FAULT_SHIM);
    m_program.setEnvironment(AsanOptionsBesideAShim());
    m_program.setEnvironment(std::string("CORVASEL_PROGRAM_FAKE_PAGE_BYTES=") + GetParam().bytes);
    const ProgramResult result = convert(GetParam().options, "out/page");
    // A page over the limit is only a warning: the run still succeeds.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, GetParam().err);
    EXPECT_EQ(result.out, GetParam().out);
}

// The limit itself passes and one byte more warns. The size is rounded up to whole millions:
// 300000001 reads as 301 MB and 860123456 as 861 MB. --quiet empties standard output but does not
// silence the warning.
INSTANTIATE_TEST_SUITE_P(Sizes, LargePageTest,
                         testing::Values(LargePageCase{"300000000", {}, "", "一共有3個檔案!\ncorvasel: wrote out/page.html\n"},
                                         LargePageCase{"300000001",
                                                       {},
                                                       "corvasel: the page is 301 MB; browsers may not open a page this large: use --split\n",
                                                       "一共有3個檔案!\ncorvasel: wrote out/page.html\n"},
                                         LargePageCase{"860123456",
                                                       {"--quiet"},
                                                       "corvasel: the page is 861 MB; browsers may not open a page this large: use --split\n",
                                                       ""}));

// The glyphs go along with the page into the top folder, and the current folder stays empty.
TEST_F(ProgramOutcomeTest, NameWithoutFolderPartPutsThePageIntoTheTopFolder)
{
    m_tree.file("tree/a.txt");
    const ProgramResult result = convert({}, "index");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(FolderEntries(tree()), GlyphsAnd({"a.txt", "index.html"}));
    EXPECT_EQ(FolderEntries(work()), std::vector<std::string>{});
}

// Where the page went is said after the count; a NAME without "/" while a
// folder of that name stands here gets a hint, unless the page went there.
TEST_F(ProgramOutcomeTest, PageWrittenIsNamedWithAHintForAFolderOfItsName)
{
    m_tree.file("tree/a.txt");
    // Makes 'out' a folder in the current folder, which is the condition for the hint.
    m_tree.file("work/out/x.txt");
    const std::string hint = "corvasel: hint: a NAME without \"/\" puts the page into FOLDER; 'out/index' puts it into the folder 'out' here\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    };
    // The order matters, as the runs share one tree and the pages add up in it. The first count is
    // a.txt, eight glyphs and the page itself, 10 in all. For 'other' the earlier out.html makes
    // it 11. The last page lies elsewhere, leaving a.txt, eight glyphs, out.html and other.html,
    // again 11. The fifth case gets no hint because its FOLDER already is 'out', and --quiet drops
    // the hint with the rest.
    const Case cases[] = {
        {{"convert", tree(), "out"}, CountAndPage(10, tree() + "/out.html") + hint},
        {{"convert", tree(), "out.html"}, CountAndPage(10, tree() + "/out.html") + hint},
        {{"convert", tree(), "other"}, CountAndPage(11, tree() + "/other.html")},
        {{"convert", "-q", tree(), "out"}, ""},
        {{"convert", "out", "out"}, CountAndPage(10, m_tree.path("work/out/out.html"))},
        {{"convert", tree(), "out/index"}, CountAndPage(11, "out/index.html")},
    };
    for (const Case& c : cases) {
        const ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // The NAME is always the last argument, so it labels the failing case.
        EXPECT_EQ(result.out, c.out) << c.arguments[c.arguments.size() - 1];
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(ProgramOutcomeTest, FolderPartIsTakenFromTheCurrentFolderAndCreatedOneLevel)
{
    m_tree.file("tree/a.txt");
    const ProgramResult result = convert({}, "made/page");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The folder 'made' did not exist before, so the run had to create it.
    EXPECT_EQ(FolderEntries(m_tree.path("work/made")), GlyphsAnd({"page.html"}));
    EXPECT_EQ(FolderEntries(tree()), std::vector<std::string>{"a.txt"});
}

TEST_F(ProgramOutcomeTest, RelativeTopFolderIsTakenFromTheCurrentFolder)
{
    m_tree.file("work/here/a.txt");
    // The path climbs out of the working folder, so the page lands beside it and not in it. The
    // link must still hold the full path of 'here', although FOLDER was given as a relative one.
    const ProgramResult result = run({"convert", "here", "../out/page"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string page = ReadFile(m_tree.path("out/page.html"));
    EXPECT_EQ(DocumentStatements(page), std::vector<std::string>{"insDoc(aux1, gLnk(\"B\", \"a.txt\", \"" + m_tree.path("work/here") + "/a.txt\"))"});
}

TEST_F(ProgramOutcomeTest, EmptyTreeCompletesWithNoFiles)
{
    // No file was made in the tree beforehand. Finding nothing to list is a success with a count
    // of 0, and a page is still reported.
    const ProgramResult result = convert({}, "out/page");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, CountAndPage(0, "out/page.html"));
}

TEST_F(ProgramOutcomeTest, EmptyNameIsRefusedAsWrongUsageAndWritesNothing)
{
    m_tree.file("tree/a.txt");
    const ProgramResult result = convert({}, "");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    // Unlike the other usage errors in these tests, this one begins with the window's kind of
    // message and does not end with the hint at the help.
    EXPECT_EQ(result.err, "請輸入檔名!!\ncorvasel: NAME is empty (or blanks only): give the page's name\n");
    EXPECT_EQ(FolderEntries(tree()), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(FolderEntries(work()), std::vector<std::string>{});
}

TEST_F(ProgramOutcomeTest, NameOfBlanksIsNotEmpty)
{
    m_tree.file("tree/a.txt");
    // The folder part keeps this NAME from being blanks only. The two blanks are not trimmed and
    // become the file name in front of ".html".
    const ProgramResult result = convert({}, "out/  ");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(FolderEntries(m_tree.path("work/out")), GlyphsAnd({"  .html"}));
}

struct FailureCase {
    const char* title;
    std::vector<std::string> options;
    std::string name;                   // relative names are taken in the working folder
    std::string causeHolds;             // a piece of the real cause
    // In the order FolderEntries gives, as the lists are compared element by element.
    std::vector<std::string> workAfter; // what the working folder holds afterwards
    bool fullDisk = false;              // the page's write fails for want of space

    friend void PrintTo(const FailureCase& value, std::ostream* out) { *out << value.title; }
};

class ProgramFailureTest : public ProgramFixture, public testing::WithParamInterface<FailureCase> {};

TEST_P(ProgramFailureTest, FailurePrintsTheMessageAndTheCauseAndLeavesNoPage)
{
    const FailureCase& failure = GetParam();
    makeSmallTree();
    // Stands in the way in the case that needs a folder of this name, and is expected to survive
    // in all of them.
    m_tree.file("work/plain-file", "not a folder");
    if (failure.fullDisk)
        fillTheDiskForThePage();
    const ProgramResult result = convert(failure.options, failure.name);

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    // Asserted because the substr below would throw if the output were shorter than the message.
    ASSERT_TRUE(result.err.starts_with(FailureText)) << result.err;
    const std::string cause = result.err.substr(std::string(FailureText).size());
    EXPECT_TRUE(cause.starts_with("corvasel: ")) << cause;
    EXPECT_NE(cause.find(failure.causeHolds), std::string::npos) << cause;
    EXPECT_TRUE(cause.ends_with("\n"));
    // The first line break is also the last character, so the cause is exactly one line.
    EXPECT_EQ(cause.find('\n'), cause.size() - 1) << "one line of cause";

    EXPECT_FALSE(Exists(m_tree.path("work/" + failure.name + ".html")));
    EXPECT_EQ(FolderEntries(work()), failure.workAfter);
    // A failed run must not touch the tree it was asked to list.
    EXPECT_EQ(FolderEntries(tree()), (std::vector<std::string>{"a.txt", "sub"}));
}

// Only one missing level is created, so "missing/deeper" fails and not even 'missing' is left
// behind. On the full disk 'out' remains, because the folder is made before the page's write
// fails.
INSTANTIATE_TEST_SUITE_P(Causes, ProgramFailureTest,
                         testing::Values(FailureCase{"MissingParentOfTheFolderPart", {}, "missing/deeper/page", "missing/deeper/", {"plain-file"}},
                                         FailureCase{"FolderPartUnderARegularFile", {}, "plain-file/inner/page", "plain-file/inner/", {"plain-file"}},
                                         FailureCase{
                                             "PageThatCannotBeWritten", {}, "out/page", "No space left on device", {"out", "plain-file"}, true}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.title; });

TEST_F(ProgramOutcomeTest, FailedRunLeavesTheEarlierPageIntact)
{
    makeSmallTree();
    // Content the program would never write, so any change to the earlier page shows.
    m_tree.file("work/out/page.html", "earlier page");
    fillTheDiskForThePage();
    const ProgramResult result = convert({}, "out/page");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(ReadFile(m_tree.path("work/out/page.html")), "earlier page");
    // The glyphs come first, as in the window; no temporary page is left.
    EXPECT_EQ(FolderEntries(m_tree.path("work/out")), GlyphsAnd({"page.html"}));
}

// Ends the messages about operands that cannot be used, which go with exit status 2.
const std::string Hint = "Try 'corvasel --help' for more information.\n";

TEST_F(ProgramOutcomeTest, MissingTopFolderIsWrongUsage)
{
    const ProgramResult result = run({"convert", m_tree.path("no-such-folder"), "out/page"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    // The folder is checked before anything is written: 'out' is not created either.
    EXPECT_EQ(result.err, "corvasel: FOLDER '" + m_tree.path("no-such-folder") + "' does not exist\n" + Hint);
    EXPECT_EQ(FolderEntries(work()), std::vector<std::string>{});
}

TEST_F(ProgramOutcomeTest, TopFolderThatIsAFileIsWrongUsage)
{
    const std::string file = m_tree.file("work/a.txt");
    const ProgramResult result = run({"convert", file, "out/page"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "corvasel: FOLDER '" + file + "' is not a folder\n" + Hint);
    EXPECT_EQ(FolderEntries(work()), std::vector<std::string>{"a.txt"});
}

TEST_F(ProgramOutcomeTest, SwappedOperandsGetTheOrder)
{
    makeSmallTree();
    // The page's name stands where the folder belongs and the other way round. Both operands are
    // wrong, and both are reported before the run stops. The trailing slash must come back in the
    // message just as it was typed.
    const ProgramResult result = run({"convert", "out/index", tree() + "/"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err,
              "corvasel: FOLDER 'out/index' does not exist\n"
              "corvasel: NAME '"
                  + tree() + "/' is a folder: the order is FOLDER... NAME, the page's NAME last\n" + Hint);
    EXPECT_EQ(FolderEntries(work()), std::vector<std::string>{});
    EXPECT_EQ(FolderEntries(tree()), (std::vector<std::string>{"a.txt", "sub"}));
}

struct NoFileNameCase {
    const char* title;
    // The working folder's path is known only when the test runs, but the table of cases is
    // written before that.
    std::string name; // WORK stands for the working folder
    std::string problem;

    friend void PrintTo(const NoFileNameCase& value, std::ostream* out) { *out << value.title; }
};

class ProgramNoFileNameTest : public ProgramFixture, public testing::WithParamInterface<NoFileNameCase> {};

// Such a name would write a hidden ".html" or "..html" into some folder.
TEST_P(ProgramNoFileNameTest, NameWithoutAFileNameIsWrongUsageAndWritesNothing)
{
    makeSmallTree();
    std::string name = GetParam().name;
    // Swaps the four letters for the real path, so "WORK/.." becomes the working folder followed
    // by "/..". The message below must quote this final name.
    if (name.starts_with("WORK"))
        name.replace(0, 4, work());
    const ProgramResult result = convert({}, name);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "corvasel: NAME '" + name + "' " + GetParam().problem + "\n" + Hint);
    EXPECT_EQ(FolderEntries(work()), std::vector<std::string>{});
    EXPECT_EQ(FolderEntries(tree()), (std::vector<std::string>{"a.txt", "sub"}));
}

// Each way of lacking a file name has its own wording: a slash at the end, a last part of one or
// two dots, or nothing in front of the extension. Names below a folder show that a valid folder
// part does not help.
INSTANTIATE_TEST_SUITE_P(Names, ProgramNoFileNameTest,
                         testing::Values(NoFileNameCase{"TheRoot", "/", "gives no file name: it ends in '/'"},
                                         NoFileNameCase{"FolderWithSlash", "WORK/out/", "gives no file name: it ends in '/'"},
                                         NoFileNameCase{"Dot", ".", "gives no file name: its last part is '.'"},
                                         NoFileNameCase{"DotDotBelowAFolder", "WORK/..", "gives no file name: its last part is '..'"},
                                         NoFileNameCase{"ExtensionAloneBelowAFolder", "WORK/.html", "gives no file name before '.html'"}),
                         [](const testing::TestParamInfo<NoFileNameCase>& info) { return info.param.title; });

// A folder that exists but may not be read is the run's failure, not a mistake in the line.
TEST_F(ProgramOutcomeTest, TopFolderThatCannotBeOpenedFails)
{
    makeSmallTree();
    const Launch launch = asUnprivilegedUser();
    // With mode 0 the folder still exists and is still a folder, so the usage checks pass and only
    // opening it fails. That is why status 1 is expected and not 2. The mode is given back right
    // after the run, before the checks, so that later steps can enter the folder again.
    ASSERT_EQ(::chmod(tree().c_str(), 0), 0);
    const ProgramResult result = convert({}, "out/page", launch);
    ::chmod(tree().c_str(), 0755);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, std::string(FailureText) + "corvasel: cannot open folder " + tree() + ": Permission denied\n");
    EXPECT_FALSE(Exists(m_tree.path("work/out/page.html")));
}

// Permission bits do not stop root, so the program runs as another user.
TEST_F(ProgramOutcomeTest, FolderWithoutWritePermissionFails)
{
    makeSmallTree();
    const std::string locked = m_tree.folder("work/locked");
    // Mode 0555 lets the folder be entered and listed but nothing be created in it.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    const ProgramResult result = convert({}, "locked/page", asUnprivilegedUser());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.starts_with(FailureText)) << result.err;
    EXPECT_NE(result.err.find("Permission denied"), std::string::npos) << result.err;
    // Not even a glyph may have got into the folder.
    EXPECT_EQ(FolderEntries(locked), std::vector<std::string>{});
}

// A folder that exists and that nobody, root included, can create files in.
TEST_F(ProgramOutcomeTest, FolderThatNobodyCanWriteFails)
{
    // The kernel's process file system refuses new files whoever asks. Systems without it have no
    // such folder to test with, so the test is skipped there.
    if (!fs::is_directory("/proc/self"))
        GTEST_SKIP() << "no /proc here";
    makeSmallTree();
    const ProgramResult result = convert({}, "/proc/corvasel-test-page");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.starts_with(FailureText)) << result.err;
    EXPECT_NE(result.err.find("/proc/"), std::string::npos) << result.err;
    EXPECT_FALSE(Exists("/proc/corvasel-test-page.html"));
    // One of the glyphs, which are written before the page and so would be the first to appear.
    EXPECT_FALSE(Exists("/proc/ftv2blank.bmp"));
}

TEST_F(ProgramOutcomeTest, ConvertingAgainReplacesThePage)
{
    m_tree.file("tree/a.txt");
    ASSERT_EQ(convert({}, "out/page").exitCode, 0);
    // Added between the runs so that the second page must differ from the first: an old page left
    // in place would still list one file.
    m_tree.file("tree/b.txt");
    const ProgramResult again = convert({}, "out/page");
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, CountAndPage(2, "out/page.html"));
    EXPECT_EQ(ListedNames(ReadFile(m_tree.path("work/out/page.html"))), (std::vector<std::string>{"a.txt", "b.txt"}));
    // The second run leaves the same set of files as one run would, with no second page or
    // temporary file beside it.
    EXPECT_EQ(FolderEntries(m_tree.path("work/out")), GlyphsAnd({"page.html"}));
}

} // namespace
} // namespace corvasel::test
