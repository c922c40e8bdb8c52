/*
 * Runs complete conversions over small temporary trees and checks the tree statements in the
 * finished page, along with the counts, percentages and status texts the host received. A test
 * lays out files, configures a recording host, runs the conversion through the fixture or
 * directly, and then inspects both objects. The run counts the files first and writes the
 * statements afterwards, and both passes have to respect the same depth limit and filters. In the
 * page a folder's statement comes first, then its subfolders with all they contain, then its own
 * files.
 */
#include "WalkFixture.h"

#include "conversion/FileView.h"
#include "conversion/FolderView.h"

namespace corvasel::test {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class WalksTest : public WalkFixture {};

// Reads an expected text from the folder whose path the build passes in as a macro.
std::string Golden(const std::string& name) { return ReadFile(std::string(CORVASEL_GOLDEN_DIR) + "/" + name); }

TEST_F(WalksTest, ExampleTreeInBothLinkForms)
{
    m_tree.file("Work/a.txt", "a");
    m_tree.file("Work/Img/b.png", "b");
    const std::string top = m_tree.path("Work");
    for (const bool relative : {true, false}) {
        RecordingHost host(top);
        host.relative = relative;
        host.name = "page"; // into the top folder; the pattern leaves the page and the glyphs out
        host.fileView().setPattern("*.txt;*.png");
        Conversion conversion(host);
        ASSERT_EQ(convert(top, host, conversion).kind, RunOutcome::Kind::Finished);
        // Absolute links contain the temporary folder's path, which differs from run to run, so
        // the stored text holds @TOP@ in its place. Relative links need no such replacement.
        const std::string expected = relative ? Golden("example-relative.txt") : Replaced(Golden("example-absolute.txt"), "@TOP@", top);
        EXPECT_EQ(StatementsOf(conversion), expected) << (relative ? "relative" : "absolute");
    }
}

// A depth text as it would stand in the depth box, with the statement lines it should produce.
struct DepthCase {
    const char* depth;
    std::vector<std::string> statements;
};

TEST_F(WalksTest, DepthLimit)
{
    m_tree.file("T/a.txt");
    m_tree.file("T/s1/b.txt");
    m_tree.file("T/s1/s2/c.txt");
    // The number after aux is the folder's level. A folder at level n assigns aux n and hangs from
    // the variable one level up, with the top folder hanging from level0; files hang from their
    // own folder's variable.
    const std::string T = "aux1 = insFld(level0, gFld(\"{T}\", \"javascript:undefined\"))";
    const std::string s1 = "aux2 = insFld(aux1, gFld(\"{s1}\", \"javascript:undefined\"))";
    const std::string s2 = "aux3 = insFld(aux2, gFld(\"{s2}\", \"javascript:undefined\"))";
    const std::string a = "insDoc(aux1, gLnk(\"B\", \"a.txt\", \"a.txt\"))";
    const std::string b = "insDoc(aux2, gLnk(\"B\", \"b.txt\", \"s1/b.txt\"))";
    const std::string c = "insDoc(aux3, gLnk(\"B\", \"c.txt\", \"s1/s2/c.txt\"))";
    // The deepest file comes first, because a folder's subfolders are finished before its own
    // files are written.
    const std::vector<std::string> all{T, s1, s2, c, b, a};
    // The top folder is level 1, so "1" leaves only T and a.txt. A fraction is cut off, making
    // "2.9" a 2, and blanks around the number do not matter. Zero, negative numbers and text that
    // is no number all mean no limit.
    const DepthCase cases[] = {
        {"1", {T, a}}, {"2", {T, s1, b, a}}, {"2.9", {T, s1, b, a}}, {"3", all}, {"0", all}, {"-3", all}, {"不限", all}, {" 2 ", {T, s1, b, a}},
    };
    for (const DepthCase& c : cases)
        EXPECT_EQ(statements(m_tree.path("T"), c.depth, true), c.statements) << "depth \"" << c.depth << '"';
}

TEST_F(WalksTest, DepthLimitAlsoLimitsTheCount)
{
    m_tree.file("T/a.txt");
    m_tree.file("T/s1/b.txt");
    RecordingHost host(m_tree.path("T"));
    // The file in s1 lies below the limit, so the total has to be 1 and not 2; otherwise the count
    // would promise more files than the page links.
    host.depth = "1";
    Conversion conversion(host);
    ASSERT_EQ(convert(m_tree.path("T"), host, conversion).kind, RunOutcome::Kind::Finished);
    EXPECT_EQ(conversion.FileTotal(), 1);
    EXPECT_EQ(host.lastText(Control::Text4), "一共有1個檔案!");
}

// The depth box is read once, at the top folder: a text that changes while
// the walks go down (the box is locked, but a host may still report another)
// changes neither the count nor the page.
TEST_F(WalksTest, DepthLimitHoldsForTheWholeRun)
{
    m_tree.file("T/a.txt");
    m_tree.file("T/s1/b.txt");
    m_tree.file("T/s1/s2/c.txt");
    RecordingHost host(m_tree.path("T"));
    host.relative = true;
    // Yield 1 is the wait notice, 2 the counting walk at the top folder, 3 at s1.
    host.onYield = [&host](int yieldNumber) {
        // By now the top folder has been visited and the limit taken. If the new text were obeyed,
        // c.txt would drop out, leaving 2 files and 4 statements.
        if (yieldNumber == 3)
            host.depth = "2";
        return true;
    };
    Conversion conversion(host);
    ASSERT_EQ(convert(m_tree.path("T"), host, conversion).kind, RunOutcome::Kind::Finished);
    EXPECT_EQ(conversion.FileTotal(), 3);
    // Three folders and three files, one statement each.
    EXPECT_EQ(LinesOf(StatementsOf(conversion)).size(), 6u);
    EXPECT_EQ(host.lastText(Control::Text4), "一共有3個檔案!");
}

// Both x and y are at level 2 and assign aux2 in turn. That works only because x1.txt is written
// before y takes the variable over; written later, it would end up under y.
TEST_F(WalksTest, SiblingsShareTheirLevelsVariable)
{
    m_tree.file("T/x/x1.txt");
    m_tree.file("T/x/deep/d.txt");
    m_tree.file("T/y/y1.txt");
    m_tree.file("T/top.txt");
    EXPECT_EQ(statements(m_tree.path("T"), "不限", true),
              (std::vector<std::string>{
                  "aux1 = insFld(level0, gFld(\"{T}\", \"javascript:undefined\"))",
                  "aux2 = insFld(aux1, gFld(\"{x}\", \"javascript:undefined\"))",
                  "aux3 = insFld(aux2, gFld(\"{deep}\", \"javascript:undefined\"))",
                  "insDoc(aux3, gLnk(\"B\", \"d.txt\", \"x/deep/d.txt\"))",
                  "insDoc(aux2, gLnk(\"B\", \"x1.txt\", \"x/x1.txt\"))",
                  "aux2 = insFld(aux1, gFld(\"{y}\", \"javascript:undefined\"))",
                  "insDoc(aux2, gLnk(\"B\", \"y1.txt\", \"y/y1.txt\"))",
                  "insDoc(aux1, gLnk(\"B\", \"top.txt\", \"top.txt\"))",
              }));
}

TEST_F(WalksTest, TenLevelsDeep)
{
    m_tree.file("T/2/3/4/5/6/7/8/9/10/f.txt");
    const auto lines = statements(m_tree.path("T"), "不限", false);
    // Ten folder statements, T being level 1 and the folder named 10 being level 10, plus one for
    // the file.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[9], "aux10 = insFld(aux9, gFld(\"{10}\", \"javascript:undefined\"))");
    EXPECT_EQ(lines[10], "insDoc(aux10, gLnk(\"B\", \"f.txt\", \"" + m_tree.path("T/2/3/4/5/6/7/8/9/10/f.txt") + "\"))");
}

TEST_F(WalksTest, EmptyTopFolderGivesOneStatement)
{
    m_tree.folder("T");
    RecordingHost host(m_tree.path("T"));
    Conversion conversion(host);
    const RunOutcome outcome = convert(m_tree.path("T"), host, conversion);
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::Finished) << outcome.cause;
    EXPECT_EQ(StatementsOf(conversion), "aux1 = insFld(level0, gFld(\"{T}\", \"javascript:undefined\"))\r\n");
    EXPECT_EQ(conversion.FileTotal(), 0);
    // With no files there is nothing to divide by, so no percentage may be shown at all, while the
    // top folder still gets its statement and the total is still reported.
    EXPECT_EQ(host.progressMax, 0);
    EXPECT_TRUE(host.texts(Control::Label8).empty());
    EXPECT_EQ(host.lastText(Control::Text4), "一共有0個檔案!");
}

TEST_F(WalksTest, PercentagesAndStatusFollowEachFile)
{
    m_tree.file("T/one");
    m_tree.file("T/two");
    m_tree.file("T/three");
    RecordingHost host(m_tree.path("T"));
    Conversion conversion(host);
    ASSERT_EQ(convert(m_tree.path("T"), host, conversion).kind, RunOutcome::Kind::Finished);
    // Percentages are cut, not rounded: 2 of 3 is 66.67 and shows as 66.
    EXPECT_EQ(host.texts(Control::Label8), (std::vector<std::string>{"33", "66", "100"}));
    // Names follow the sorted listing, not the order of creation, between the waiting notice and
    // the total.
    EXPECT_EQ(host.texts(Control::Text4), (std::vector<std::string>{"檔案計算中......", "one", "three", "two", "一共有3個檔案!"}));
    EXPECT_EQ(host.progressValue(), 3);
}

TEST_F(WalksTest, LargeCountsShowAsPlainDigits)
{
    m_tree.file("T/a");
    m_tree.file("T/b");
    m_tree.file("T/c");
    RecordingHost host(m_tree.path("T"));
    host.startProgressAt(99997); // the run goes on from the bar's value
    Conversion conversion(host);
    ASSERT_EQ(convert(m_tree.path("T"), host, conversion).kind, RunOutcome::Kind::Finished);
    // The bar goes on counting from 99997 while the divisor stays at the 3 files found: 99998 *
    // 100 / 3 is 3333266.67, shown as 3333266. The values must appear without an exponent or digit
    // grouping.
    EXPECT_EQ(host.texts(Control::Label8), (std::vector<std::string>{"3333266", "3333300", "3333333"}));
    EXPECT_EQ(host.lastText(Control::Text4), "一共有100000個檔案!");
}

// The walk moves the host's own views down through a and b, so it has to bring them back and leave
// no highlight behind.
TEST_F(WalksTest, AfterTheRunTheViewsStandAtTheTopFolder)
{
    m_tree.file("T/a/b/c.txt");
    m_tree.file("T/top.txt");
    RecordingHost host(m_tree.path("T"));
    Conversion conversion(host);
    ASSERT_EQ(convert(m_tree.path("T"), host, conversion).kind, RunOutcome::Kind::Finished);
    EXPECT_EQ(host.folderView().path(), m_tree.path("T"));
    EXPECT_EQ(host.folderView().listIndex(), -1);
    ASSERT_EQ(host.fileView().listCount(), 1);
    EXPECT_EQ(host.fileView().list(0), "top.txt");
}

TEST_F(WalksTest, HighlightedFolderIsTheOneConverted)
{
    m_tree.file("T/open.txt");
    m_tree.file("T/picked/inside.txt");
    RecordingHost host(m_tree.path("T"));
    // The page goes to a folder beside T, which is why the relative link below climbs out with ../
    // and comes down again through T/picked.
    host.name = m_tree.folder("out") + "/page";
    host.relative = true;
    host.folderView().setListIndex(0);
    Conversion conversion(host);
    // Called directly, because the fixture's convert would write the path again and so clear the
    // highlight this test depends on.
    ASSERT_EQ(conversion.RunConversion().kind, RunOutcome::Kind::Finished);
    EXPECT_EQ(LinesOf(StatementsOf(conversion)),
              (std::vector<std::string>{
                  "aux1 = insFld(level0, gFld(\"{picked}\", \"javascript:undefined\"))",
                  "insDoc(aux1, gLnk(\"B\", \"inside.txt\", \"../T/picked/inside.txt\"))",
              }));
    EXPECT_EQ(conversion.RootPath(), m_tree.path("T/picked"));
    EXPECT_EQ(conversion.RootPathSlash(), m_tree.path("T/picked") + "/");
}

TEST_F(WalksTest, FiltersOfTheFileViewDecideTheLinkedFiles)
{
    m_tree.file("T/a.txt");
    m_tree.file("T/.hidden.txt");
    m_tree.file("T/b.md");
    RecordingHost host(m_tree.path("T"));
    host.relative = true;
    host.fileView().setPattern("*.txt");
    host.fileView().setHidden(true);
    host.name = "page"; // into the top folder
    Conversion conversion(host);
    ASSERT_EQ(convert(m_tree.path("T"), host, conversion).kind, RunOutcome::Kind::Finished);
    // The hidden file passes both the switch and the pattern and sorts first; b.md fails the
    // pattern and gets no statement.
    EXPECT_EQ(LinesOf(StatementsOf(conversion)),
              (std::vector<std::string>{
                  "aux1 = insFld(level0, gFld(\"{T}\", \"javascript:undefined\"))",
                  "insDoc(aux1, gLnk(\"B\", \".hidden.txt\", \".hidden.txt\"))",
                  "insDoc(aux1, gLnk(\"B\", \"a.txt\", \"a.txt\"))",
              }));
}

TEST_F(WalksTest, RootOfTheFileSystemAsTopFolder)
{
    RecordingHost host("/");
    // Keeps the run to the root's own files; without a limit it would walk the whole file system.
    host.depth = "1";
    host.name = m_tree.folder("out") + "/page";
    for (const bool relative : {false, true}) {
        host.relative = relative;
        Conversion conversion(host);
        host.folderView().setPath("/");
        ASSERT_EQ(conversion.RunConversion().kind, RunOutcome::Kind::Finished);
        // The slash is appended to the root path without a check, so the root gives two of them.
        // The loop below makes sure the doubled slash does not reach the links.
        EXPECT_EQ(conversion.RootPathSlash(), "//");
        const auto lines = LinesOf(StatementsOf(conversion));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "aux1 = insFld(level0, gFld(\"{/}\", \"javascript:undefined\"))");
        // One statement for the folder and one for each file the view lists, which holds because
        // the run leaves the view at the root.
        ASSERT_EQ(static_cast<std::int64_t>(lines.size()), host.fileView().listCount() + 1);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const std::size_t open = line.rfind(", \"");
            ASSERT_NE(open, std::string::npos) << line;
            // The link is the last quoted argument. Three characters, a comma, a blank and a
            // quote, precede it, and three more, a quote and two brackets, close the line: from
            // gLnk("B", "f", "/f")) this takes /f.
            const std::string link = line.substr(open + 3, line.size() - open - 3 - 3);
            // Absolute links begin with exactly one slash and relative ones with none.
            EXPECT_EQ(link.starts_with("/"), !relative) << line;
            EXPECT_FALSE(link.starts_with("//")) << line;
        }
    }
}

} // namespace
} // namespace corvasel::test
