// What the command line may ask of a run beyond the window's controls, run
// in-process on small real trees: details, exclusions, the run's own outputs
// left out, several top folders, a title, the search setting and the JSON
// listing.

#include "WalkFixture.h"

#include "conversion/FolderView.h"
#include "support/FixedZone.h"
#include "support/JsonCheck.h"

#include <algorithm>
#include <filesystem>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace corvasel::test {
namespace {

// Runs whole conversions on temporary trees, one group of options to a test. A test builds its
// files with m_tree, fills in a RecordingHost and its options, runs a Conversion, and then checks
// the outcome, the page text, the files on disk and what the host recorded. StatementLines cuts
// the page down to its folder and file statements, so these can be compared as a whole without the
// head. Tests that expect success go through the fixture's run(); those that expect another end
// start the conversion themselves and check its kind.
constexpr std::int64_t May1st = 1714538096; // 2024-05-01T12:34:56+08:00

// Sets the access and the modification time alike, to whole seconds; negative values are times
// before 1970. A failed ASSERT returns from this helper only, so the test itself runs on with the
// failure noted.
void SetModified(const std::string& path, std::int64_t seconds)
{
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
}

// The statements between the root statement and the trailer, for any head.
std::vector<std::string> StatementLines(const Conversion& conversion)
{
    const std::string page = conversion.PageText().str();
    // The root statement ends the head. Flags and title stand before or in it, so pages that
    // differ only there give the same lines.
    const std::size_t root = page.find("level0 = gFld(");
    // The 2 steps over the line break itself, to the first byte of the next statement.
    const std::size_t start = page.find("\r\n", root) + 2;
    const std::size_t end = page.size() - PageTrailer().size();
    EXPECT_TRUE(page.ends_with(PageTrailer()));
    return LinesOf(page.substr(start, end - start));
}

// Adds the check that the run finished to the fixture's convert().
class RunOptionsTest : public WalkFixture {
protected:
    // A run that does not finish is noted with its cause, but the outcome is still returned and
    // the test goes on.
    RunOutcome run(RecordingHost& host, Conversion& conversion, const std::string& top)
    {
        const RunOutcome outcome = convert(top, host, conversion);
        EXPECT_EQ(outcome.kind, RunOutcome::Kind::Finished) << outcome.cause;
        return outcome;
    }
};

// Totals count what the page lists, not what the disk holds: a file left out by the pattern or
// lying below the depth is missing from every folder above it as well.
TEST_F(RunOptionsTest, DetailsGiveSizesDatesAndTotalsAfterPatternAndDepth)
{
    // In this form of zone the sign counts westwards, so "CST-8" is eight hours east of UTC and
    // the times print with +08:00.
    const FixedZone zone("CST-8");
    SetModified(m_tree.file("T/a.txt", std::string(1536, 'a')), May1st);
    SetModified(m_tree.file("T/s/b.txt", std::string(2048, 'b')), May1st + 61);
    SetModified(m_tree.file("T/s/c.png", std::string(4000, 'c')), 0);
    // One day before the epoch, which must print as 1969-12-31 and not as a missing time.
    SetModified(m_tree.file("T/s/deep/d.txt", std::string(10, 'd')), -86400);
    const std::string top = m_tree.path("T");

    struct Case {
        const char* depth;
        const char* pattern;
        std::vector<std::string> statements;
    };
    // The folder statements of T and s are left open after the link, since their count, byte total
    // and short size differ from case to case; the others are the same wherever they appear.
    const std::string t = "aux1 = insFld(level0, gFld(\"{T}\", \"javascript:undefined\", ";
    const std::string s = "aux2 = insFld(aux1, gFld(\"{s}\", \"javascript:undefined\", ";
    const std::string deep = "aux3 = insFld(aux2, gFld(\"{deep}\", \"javascript:undefined\", 1, 10, \"10\"))";
    const std::string a = "insDoc(aux1, gLnk(\"B\", \"a.txt\", \"a.txt\", 1536, \"1.5K\", \"2024-05-01T12:34:56+08:00\"))";
    const std::string b = "insDoc(aux2, gLnk(\"B\", \"b.txt\", \"s/b.txt\", 2048, \"2.0K\", \"2024-05-01T12:35:57+08:00\"))";
    const std::string c = "insDoc(aux2, gLnk(\"B\", \"c.png\", \"s/c.png\", 4000, \"4.0K\", \"1970-01-01T08:00:00+08:00\"))";
    const std::string d = "insDoc(aux3, gLnk(\"B\", \"d.txt\", \"s/deep/d.txt\", 10, \"10\", \"1969-12-31T08:00:00+08:00\"))";
    // In the first case T holds 1536 + 2048 + 4000 + 10 = 7594 bytes in 4 files. Depth 2 stops
    // before deep and loses its 10 bytes, giving 7584; without *.png the total is 3594. Short
    // sizes are rounded up to the next tenth: 7594 / 1024 is 7.42 and shows as 7.5K, 2058 / 1024
    // is 2.01 and shows as 2.1K. Below 1024 the plain number stands, as "10" does.
    const Case cases[] = {
        {"不限", "*.txt;*.png", {t + "4, 7594, \"7.5K\"))", s + "3, 6058, \"6.0K\"))", deep, d, b, c, a}},
        {"2", "*.txt;*.png", {t + "3, 7584, \"7.5K\"))", s + "2, 6048, \"6.0K\"))", b, c, a}},
        {"不限", "*.txt", {t + "3, 3594, \"3.6K\"))", s + "2, 2058, \"2.1K\"))", deep, d, b, a}},
    };
    for (const Case& each : cases) {
        RecordingHost host(top);
        host.name = "page";
        host.relative = true;
        host.depth = each.depth;
        // The page goes into T itself, so the pattern also keeps it and its glyphs, left there by
        // the case before, out of the listing and the totals.
        host.fileView().setPattern(each.pattern);
        host.options.details = true;
        Conversion conversion(host);
        run(host, conversion, top);
        EXPECT_EQ(StatementLines(conversion), each.statements) << each.depth << " " << each.pattern;
        // The flag must stand in the head, before the root statement.
        EXPECT_NE(conversion.PageText().str().find("PRESERVESTATE = 1\r\nUSEDETAILS = 1\r\n\r\nlevel0 = gFld("), std::string::npos);
    }
}

TEST_F(RunOptionsTest, ExcludedNamesAreLeftOutAndTheirFoldersNotWalked)
{
    m_tree.file("T/keep.txt");
    m_tree.file("T/old.BAK");
    m_tree.file("T/node_modules/x.js");
    m_tree.file("T/node_modules/inner/y.js");
    m_tree.file("T/sub/z.txt");
    m_tree.file("T/sub/draft.bak");
    const std::string top = m_tree.path("T");
    RecordingHost host(top);
    host.name = "page";
    host.relative = true;
    // The pattern lets *.bak and *.js through, so draft.bak and the scripts can only be missing
    // because of the exclusion below.
    host.fileView().setPattern("*.txt;*.js;*.bak");
    // The blank after the semicolon is no part of the name; node_modules is still matched. One
    // list serves files and folders alike.
    host.options.exclude = "*.bak; node_modules";
    Conversion conversion(host);
    const RunOutcome outcome = run(host, conversion, top);
    EXPECT_EQ(StatementLines(conversion),
              (std::vector<std::string>{
                  "aux1 = insFld(level0, gFld(\"{T}\", \"javascript:undefined\"))",
                  "aux2 = insFld(aux1, gFld(\"{sub}\", \"javascript:undefined\"))",
                  "insDoc(aux2, gLnk(\"B\", \"z.txt\", \"sub/z.txt\"))",
                  "insDoc(aux1, gLnk(\"B\", \"keep.txt\", \"keep.txt\"))",
              }));
    // keep.txt and z.txt. Both the run's result and the conversion's own total must leave the
    // excluded files out.
    EXPECT_EQ(outcome.files, 2);
    EXPECT_EQ(conversion.FileTotal(), 2);
    // The counting walk says so once for each folder it walks: T and sub.
    const std::vector<std::string> counting = host.texts(Control::Text4);
    EXPECT_EQ(std::count(counting.begin(), counting.end(), "檔案計算中......"), 2);
}

// Files are recognised as the run's own by where they really are, not by how their path is spelt.
TEST_F(RunOptionsTest, OmitOutputLeavesOutThePageAndGlyphsWhereverTheyAre)
{
    m_tree.file("T/a.txt");
    m_tree.file("T/pub/b.txt");
    m_tree.file("T/pub/index.html", "an earlier page");
    m_tree.file("T/pub/other.bmp");
    const std::string top = m_tree.path("T");
    // The run without the option comes first and leaves its page and glyphs in pub, so the second
    // run finds all of them there and has something to leave out.
    for (const bool omit : {false, true}) {
        // The typed folder part reaches pub by a way the walk never takes.
        RecordingHost host(top);
        host.name = m_tree.path("T/pub/../pub/index");
        host.options.omitOutput = omit;
        Conversion conversion(host);
        const RunOutcome outcome = run(host, conversion, top);
        const std::vector<std::string> lines = StatementLines(conversion);
        const auto listed = [&](const std::string& name) {
            // Looks for the name as a statement's title followed by an absolute link. The same
            // name at the end of a link does not match, as no further argument follows it.
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.find("\"" + name + "\", \"/") != std::string::npos; });
        };
        EXPECT_EQ(listed("index.html"), !omit);
        EXPECT_EQ(listed("ftv2blank.bmp"), !omit);
        EXPECT_TRUE(listed("other.bmp")) << "only the run's own files are left out";
        // The three are a.txt, b.txt and other.bmp; the nine are the page and its eight glyphs.
        EXPECT_EQ(outcome.files, omit ? 3 : 3 + 9);
    }
}

// Each top folder starts again at level0 and takes aux1 anew, so the statements of one must all be
// out before the next begins.
TEST_F(RunOptionsTest, SeveralTopFoldersUnderOneRootLinkFromThePagesFolder)
{
    m_tree.file("A/a.txt");
    m_tree.file("B/sub/b.txt");
    m_tree.file("C/c.txt");
    const std::string a = m_tree.path("A"), b = m_tree.path("B"), c = m_tree.path("C");
    for (const bool relative : {true, false}) {
        RecordingHost host(a);
        host.name = "page"; // into A, the first folder
        host.relative = relative;
        host.fileView().setPattern("*.txt");
        // The last folder is spelt with a trailing "/./", which must show neither in its title {C}
        // nor in its links.
        host.options.moreTopFolders = {b, c + "/./"};
        Conversion conversion(host);
        const RunOutcome outcome = run(host, conversion, a);
        EXPECT_EQ(outcome.files, 3);
        EXPECT_EQ(outcome.pagePath, a + "/page.html");
        // Relative links start from A, where the page lies, so files of the other top folders are
        // reached by going up one level first.
        const std::string bLink = relative ? "../B/sub/b.txt" : b + "/sub/b.txt";
        const std::string cLink = relative ? "../C/c.txt" : c + "/c.txt";
        EXPECT_EQ(StatementLines(conversion),
                  (std::vector<std::string>{
                      "aux1 = insFld(level0, gFld(\"{A}\", \"javascript:undefined\"))",
                      "insDoc(aux1, gLnk(\"B\", \"a.txt\", \"" + std::string(relative ? "a.txt" : a + "/a.txt") + "\"))",
                      "aux1 = insFld(level0, gFld(\"{B}\", \"javascript:undefined\"))",
                      "aux2 = insFld(aux1, gFld(\"{sub}\", \"javascript:undefined\"))",
                      "insDoc(aux2, gLnk(\"B\", \"b.txt\", \"" + bLink + "\"))",
                      "aux1 = insFld(level0, gFld(\"{C}\", \"javascript:undefined\"))",
                      "insDoc(aux1, gLnk(\"B\", \"c.txt\", \"" + cLink + "\"))",
                  }))
            << (relative ? "relative" : "absolute");
    }
}

// B/sub is swapped for a link to an outside folder once the counting walk
// has listed B: the walk of a further top folder refuses it as the first's does.
TEST_F(RunOptionsTest, FurtherTopFolderIsWalkedAsSafelyAsTheFirst)
{
    m_tree.file("A/a.txt");
    m_tree.file("B/sub/inside.txt");
    m_tree.file("outside/secret.txt");
    const std::string a = m_tree.path("A"), b = m_tree.path("B"), sub = m_tree.path("B/sub");
    RecordingHost host(a);
    host.options.moreTopFolders = {b};
    bool swapped = false;
    host.onYield = [&](int) {
        // Waits for the moment when the counting walk stands in B. The flag lets the swap happen
        // once: a second rename would try to put the new link over the moved folder and throw.
        if (!swapped && host.lastText(Control::Text4) == "檔案計算中......" && host.folderView().path() == b) {
            swapped = true;
            std::filesystem::rename(sub, sub + ".moved");
            std::filesystem::create_directory_symlink(m_tree.path("outside"), sub);
        }
        return true;
    };
    Conversion conversion(host);
    const RunOutcome outcome = run(host, conversion, a);
    // Without this the test could pass for the wrong reason, with the swap never made.
    ASSERT_TRUE(swapped);
    EXPECT_EQ(outcome.files, 1);
    EXPECT_EQ(conversion.PageText().str().find("secret"), std::string::npos);
    // The refused folder is reported once, under the path it was listed by, and the run still
    // finishes with a.txt as its only file.
    ASSERT_EQ(host.skipped.size(), 1u);
    EXPECT_EQ(host.skipped[0].first, sub);
    EXPECT_EQ(host.skipped[0].second, "replaced by a link after it was listed");
}

// A top folder that was asked for and is missing is no entry to skip: the whole run fails and
// names it, and the readable folder A yields no page either.
TEST_F(RunOptionsTest, AFurtherTopFolderThatCannotBeReadFailsTheRun)
{
    m_tree.file("A/a.txt");
    RecordingHost host(m_tree.path("A"));
    host.name = m_tree.folder("out") + "/page";
    host.options.moreTopFolders = {m_tree.path("missing")};
    Conversion conversion(host);
    // Started directly, because run() would count the expected failure as an error.
    const RunOutcome outcome = conversion.RunConversion();
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::Failed);
    EXPECT_NE(outcome.cause.find("missing"), std::string::npos) << outcome.cause;
    EXPECT_FALSE(Exists(m_tree.path("out/page.html")));
}

// The same tree is converted with and without the options; only what stands before the first
// statement may differ.
TEST_F(RunOptionsTest, TitleAndSearchChangeTheHeadOnly)
{
    m_tree.file("T/a.txt");
    const std::string top = m_tree.path("T");
    RecordingHost plain(top);
    plain.fileView().setPattern("*.txt");
    Conversion plainRun(plain);
    run(plain, plainRun, top);

    RecordingHost host(top);
    host.fileView().setPattern("*.txt");
    host.options.title = "Files <&> \"檔案\"";
    host.options.search = true;
    Conversion conversion(host);
    run(host, conversion, top);
    const std::string page = conversion.PageText().str();
    // The title is escaped in the page's title element, and in the same way in the root's label
    // below; the Chinese characters pass unchanged.
    EXPECT_NE(page.find("<title>Files &lt;&amp;&gt; &quot;檔案&quot;</title>"), std::string::npos);
    EXPECT_NE(
        page.find(
            "PRESERVESTATE = 1\r\nUSESEARCH = 1\r\n\r\nlevel0 = gFld(\"<b>Files &lt;&amp;&gt; &quot;檔案&quot;</b>\", \"javascript:undefined\")\r\n"),
        std::string::npos);
    EXPECT_EQ(StatementLines(conversion), StatementLines(plainRun));
}

// The listing is written into A, one of the folders it lists, with the page and glyphs beside it,
// so the run's own outputs would show up if they were not left out.
TEST_F(RunOptionsTest, JsonListsWhatThePageLists)
{
    const FixedZone zone("Asia/Taipei");
    m_tree.file("A/a.txt", "12345");
    // Neither name is valid UTF-8, so the listing has to cope with bytes that JSON text cannot
    // hold as they are.
    m_tree.file("A/caf\xE9/\xFF.txt", "x");
    m_tree.file("A/skip.tmp");
    m_tree.file("A/sub/deeper/c.md", std::string(3000, 'c'));
    m_tree.file("B/b.bin", std::string(70000, 'b'));
    for (int i = 0; i < 2000; ++i) // more than one block of the listing
        m_tree.file("B/many/file-" + std::to_string(i) + ".txt", std::to_string(i));
    const std::string a = m_tree.path("A");
    RecordingHost host(a);
    host.name = "page";
    host.options.moreTopFolders = {m_tree.path("B")};
    host.options.exclude = "*.tmp";
    host.options.omitOutput = true;
    host.options.jsonPath = a + "/list.json";
    Conversion conversion(host);
    const RunOutcome outcome = run(host, conversion, a);
    // Three from A (a.txt, the file in the folder with the byte E9, c.md) and 2001 from B.
    // skip.tmp is excluded and the run's own files are omitted.
    EXPECT_EQ(outcome.files, 2004);
#if CORVASEL_BROWSER_TESTS
    // The arguments are the listing, its two top folders, and then one "--absent" before each name
    // that must not occur; an empty answer means no complaint. Builds without the browser tests
    // check only the count above.
    EXPECT_EQ(CheckJsonListing({a + "/list.json",   a,          m_tree.path("B"),    "--absent", "skip.tmp",      "--absent",
                                "list.json",        "--absent", "page.html",         "--absent", "ftv2blank.bmp", "--absent",
                                "ftv2lastnode.bmp", "--absent", "ftv2mlastnode.bmp", "--absent", "ftv2mnode.bmp", "--absent",
                                "ftv2node.bmp",     "--absent", "ftv2plastnode.bmp", "--absent", "ftv2pnode.bmp", "--absent",
                                "ftv2vertline.bmp"}),
              "");
#endif
}

// The listing and the page, or a glyph, would overwrite each other, so the run is refused before
// anything is replaced.
TEST_F(RunOptionsTest, ListingAtThePagesOrAGlyphsNameFailsTheRun)
{
    m_tree.file("T/a.txt");
    const std::string out = m_tree.folder("out");
    // The second path reaches the glyph by a detour through "..", so comparing the paths as typed
    // would miss the clash.
    for (const std::string& listing : {out + "/page.html", out + "/../out/ftv2node.bmp"}) {
        const std::string earlier = m_tree.file("out/page.html", "earlier");
        RecordingHost host(m_tree.path("T"));
        host.name = out + "/page";
        host.options.jsonPath = listing;
        Conversion conversion(host);
        const RunOutcome outcome = conversion.RunConversion();
        EXPECT_EQ(outcome.kind, RunOutcome::Kind::Failed) << listing;
        EXPECT_NE(outcome.cause.find("JSON listing"), std::string::npos) << outcome.cause;
        EXPECT_EQ(ReadFile(earlier), "earlier");
    }
    // The same name in another folder is another file.
    RecordingHost host(m_tree.path("T"));
    host.name = out + "/page";
    // The file name alone is no clash; the folder counts too.
    host.options.jsonPath = m_tree.folder("elsewhere") + "/page.html";
    Conversion conversion(host);
    EXPECT_EQ(conversion.RunConversion().kind, RunOutcome::Kind::Finished);
}

// Asked to publish only a complete page, a run that left entries out puts
// nothing in place: an earlier page and listing stay as they were, and a page
// that did not exist is not made, not even empty. With the switches that list
// those entries it publishes as any run does.
TEST_F(RunOptionsTest, PublishOnlyCompleteWithholdsAPageThatLeftEntriesOut)
{
    m_tree.file("T/a.txt");
    ASSERT_EQ(::chmod(m_tree.file("T/ro.txt").c_str(), 0444), 0);
    // T now has one file that the default switches list, a.txt, and two that they leave out: a
    // read-only file and a link to nothing.
    ASSERT_EQ(::symlink("nowhere", m_tree.path("T/gone").c_str()), 0);
    const std::vector<std::string> glyphs{"ftv2blank.bmp", "ftv2lastnode.bmp",  "ftv2mlastnode.bmp", "ftv2mnode.bmp",
                                          "ftv2node.bmp",  "ftv2plastnode.bmp", "ftv2pnode.bmp",     "ftv2vertline.bmp"};
    // Gives the expected content of an output folder: the names passed in plus the eight glyphs,
    // sorted. Glyphs are expected even when the page is withheld.
    const auto with = [&](std::vector<std::string> names) {
        names.insert(names.end(), glyphs.begin(), glyphs.end());
        std::sort(names.begin(), names.end());
        return names;
    };
    struct Case {
        const char* title;
        bool earlier;
        FileSwitches switches;
        RunOutcome::Kind kind;
    };
    const Case cases[] = {
        {"over an earlier page", true, {}, RunOutcome::Kind::Withheld},
        {"without an earlier page", false, {}, RunOutcome::Kind::Withheld},
        {"nothing left out", true, {.readOnly = true, .danglingLinks = true}, RunOutcome::Kind::Finished},
    };
    for (const Case& c : cases) {
        // Each case gets a folder of its own, out-e0, out-n0 and out-e1, beside T and not in it,
        // so outputs are neither shared nor listed.
        const std::string out = m_tree.path(std::string("out-") + (c.earlier ? "e" : "n") + std::to_string(c.switches.readOnly));
        std::filesystem::create_directory(out);
        if (c.earlier) {
            // m_tree.file() takes a path below the tree's root, so the root and the slash after it
            // are cut off.
            m_tree.file(out.substr(m_tree.root().size() + 1) + "/page.html", "earlier page");
            m_tree.file(out.substr(m_tree.root().size() + 1) + "/list.json", "earlier listing");
        }
        RecordingHost host(m_tree.path("T"));
        host.name = out + "/page";
        host.fileView().setSwitches(c.switches);
        host.options.publishOnlyComplete = true;
        host.options.jsonPath = out + "/list.json";
        Conversion conversion(host);
        // Goes through convert() and not run(), since two of the three cases are meant to end as
        // Withheld.
        const RunOutcome outcome = convert(m_tree.path("T"), host, conversion);
        ASSERT_EQ(outcome.kind, c.kind) << c.title << ": " << outcome.cause;
        // The path is reported even when nothing was put there, so a caller can name the page that
        // was held back.
        EXPECT_EQ(outcome.pagePath, out + "/page.html") << c.title;
        // A finished run previews its page and a withheld one reports pageWithheld; exactly one of
        // the two may happen.
        const bool previewed
            = std::any_of(host.calls.begin(), host.calls.end(), [](const std::string& call) { return call.starts_with("preview "); });
        const bool withheld = std::find(host.calls.begin(), host.calls.end(), "pageWithheld") != host.calls.end();
        if (c.kind == RunOutcome::Kind::Finished) {
            EXPECT_EQ(StatementLines(conversion).size(), 4u) << c.title; // T, a.txt, gone, ro.txt
            EXPECT_TRUE(previewed && !withheld) << c.title;
            continue;
        }
        EXPECT_EQ(outcome.files, 1) << c.title;
        EXPECT_EQ(outcome.leftOut.readOnlyFiles, 1) << c.title;
        EXPECT_EQ(outcome.leftOut.danglingLinks, 1) << c.title;
        EXPECT_TRUE(!previewed && withheld) << c.title;
        EXPECT_TRUE(conversion.PageText().str().empty()) << c.title;
        // Compares the whole folder, so a leftover temporary file or an empty page would fail as
        // well.
        EXPECT_EQ(FolderEntries(out), c.earlier ? with({"list.json", "page.html"}) : with({})) << c.title;
        if (c.earlier) {
            EXPECT_EQ(ReadFile(out + "/page.html"), "earlier page");
            EXPECT_EQ(ReadFile(out + "/list.json"), "earlier listing");
        }
    }
}

TEST_F(RunOptionsTest, FailedRunLeavesTheEarlierJsonUntouched)
{
    m_tree.file("T/a.txt");
    const std::string earlier = m_tree.file("out/list.json", "earlier");
    RecordingHost host(m_tree.path("T"));
    host.name = m_tree.path("out/page");
    // A depth that is no number makes the run fail, with a listing already lying at the place
    // asked for.
    host.depth = "no number";
    host.options.jsonPath = earlier;
    Conversion conversion(host);
    EXPECT_EQ(conversion.RunConversion().kind, RunOutcome::Kind::Failed);
    EXPECT_EQ(ReadFile(earlier), "earlier");
}

} // namespace
} // namespace corvasel::test
