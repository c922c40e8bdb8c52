// The options of `corvasel convert` change the page as the window's controls
// do, and the page and glyphs are byte for byte those the core writes
// through another host for the same inputs.

#include "ProgramFixture.h"

#include <ostream>
#include "conversion/Conversion.h"
#include "support/RecordingHost.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace corvasel::test {
namespace {

// Runs the program on a small folder tree, once for each set of options, and reads the page it
// wrote to see what the options changed. A group of tests has a struct of cases, a fixture bound
// to that struct and a parameterized test. The tree is made first, then the program runs, and its
// exit status is asserted before the page is read. Depth, links, patterns and attributes are
// checked against lists written out by hand. The last group runs the core inside the test process
// instead and compares both results byte for byte.
std::size_t Occurrences(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    // The search goes on behind the whole match, so matches never overlap. The piece must not be
    // empty: the position would then stay the same and the loop would not end.
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

// Takes the names by value, so the caller's list keeps its order.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

struct DepthCase {
    const char* title;
    std::vector<std::string> options;
    // In the page's own order, because the lists are compared element by element.
    std::vector<std::string> listed;
    // The top folder counts too: the small tree with its folders sub and sub/deeper gives 3, and a
    // depth of 1 leaves only the top one.
    std::size_t folders;

    friend void PrintTo(const DepthCase& value, std::ostream* out) { *out << value.title; }
};

class ProgramDepthTest : public ProgramFixture, public testing::WithParamInterface<DepthCase> {};

TEST_P(ProgramDepthTest, DepthLimitsTheLevelsListed)
{
    makeSmallTree();
    const DepthCase& depth = GetParam();
    const ProgramResult result = convert(depth.options, "out/page");
    // Asserted, not expected: without a finished run there is no page worth reading below.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, CountAndPage(depth.listed.size(), "out/page.html"));
    const std::string page = ReadFile(m_tree.path("work/out/page.html"));
    EXPECT_EQ(ListedNames(page), depth.listed);
    // A folder's statement assigns the result of insFld to a variable, so the piece with the
    // equals sign counts folders and passes over other mentions of insFld.
    EXPECT_EQ(Occurrences(page, " = insFld("), depth.folders);
}

// Deepest folder first: a folder's subfolders are listed before its own files.
const std::vector<std::string> AllThree{"c.md", "b.png", "a.txt"};

// Text that is no plain whole number still has a meaning: 2.9 acts as 2, blanks around 1 are
// ignored, and 0 and -3 list everything, as 不限 does. The titles become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, ProgramDepthTest,
                         testing::Values(DepthCase{"Default", {}, AllThree, 3}, DepthCase{"Unlimited", {"-d", "不限"}, AllThree, 3},
                                         DepthCase{"One", {"-d", "1"}, {"a.txt"}, 1}, DepthCase{"TwoLongForm", {"--depth=2"}, {"b.png", "a.txt"}, 2},
                                         DepthCase{"TwoLongFormApart", {"--depth", "2"}, {"b.png", "a.txt"}, 2},
                                         DepthCase{"FractionRoundsDown", {"-d", "2.9"}, {"b.png", "a.txt"}, 2},
                                         DepthCase{"BlanksAround", {"-d", " 1 "}, {"a.txt"}, 1}, DepthCase{"ThreeAttached", {"-d3"}, AllThree, 3},
                                         DepthCase{"ZeroListsAll", {"-d", "0"}, AllThree, 3},
                                         DepthCase{"NegativeListsAll", {"-d", "-3"}, AllThree, 3}),
                         [](const testing::TestParamInfo<DepthCase>& info) { return info.param.title; });

struct LinkCase {
    const char* title;
    std::vector<std::string> options;
    // The expected form, given apart from the options because several spellings lead to the same
    // one.
    bool relative;

    friend void PrintTo(const LinkCase& value, std::ostream* out) { *out << value.title; }
};

class ProgramLinkTest : public ProgramFixture, public testing::WithParamInterface<LinkCase> {};

TEST_P(ProgramLinkTest, RelativeSwitchChoosesTheLinkForm)
{
    makeSmallTree();
    const ProgramResult result = convert(GetParam().options, "out/page");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string prefix = GetParam().relative ? "../../tree/" : tree() + "/"; // from work/out
    // The whole list is compared, so an extra, missing or reordered document fails too. The number
    // after aux ties a file to its folder: a.txt hangs from aux1, the top folder, and c.md from
    // aux3, the deepest.
    EXPECT_EQ(DocumentStatements(ReadFile(m_tree.path("work/out/page.html"))),
              (std::vector<std::string>{
                  "insDoc(aux3, gLnk(\"B\", \"c.md\", \"" + prefix + "sub/deeper/c.md\"))",
                  "insDoc(aux2, gLnk(\"B\", \"b.png\", \"" + prefix + "sub/b.png\"))",
                  "insDoc(aux1, gLnk(\"B\", \"a.txt\", \"" + prefix + "a.txt\"))",
              }));
}

INSTANTIATE_TEST_SUITE_P(Forms, ProgramLinkTest,
                         testing::Values(LinkCase{"Absolute", {}, false}, LinkCase{"RelativeShort", {"-r"}, true},
                                         LinkCase{"RelativeLong", {"--relative"}, true}, LinkCase{"RelativeBundledWithQuiet", {"-qr"}, true}),
                         [](const testing::TestParamInfo<LinkCase>& info) { return info.param.title; });

// A plain TEST_F on the parameterized fixture has no parameter, so GetParam must not be called
// here.
TEST_F(ProgramLinkTest, WebAddressesPutLinksUnderEachFolder)
{
    makeSmallTree();
    // Blanks and Chinese characters in both the folder and the file name, so that each part of the
    // path needs percent encoding.
    m_tree.file("other/中 文/x y.txt");
    const std::string other = m_tree.path("other");
    for (const bool split : {false, true}) {
        // Two forms of the option: FOLDER=ADDRESS holds for that folder, and an address alone
        // serves the other one. One folder ends in a slash and one address does not, yet the links
        // must join with exactly one. The bare path at the end is a second top folder.
        std::vector<std::string> options{"--base-url", other + "/=https://two.example/files", "--base-url=http://one.example/a%20b/", other};
        if (split)
            options.push_back("--split");
        const ProgramResult result = convert(options, "out/page");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::string statements; // the page's and its parts'
        // With --split the statements are spread over several files, and the order of this
        // iterator is unspecified. The texts are therefore only joined and searched, not compared
        // as a list.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_tree.path("work/out")))
            if (entry.is_regular_file())
                statements += ReadFile(entry.path().string());
        // The %20 already in the address must stay as it is, not turn into %2520. In the file's
        // path 中 becomes its UTF-8 bytes %E4%B8%AD and the blank becomes %20.
        for (const char* link : {"\"http://one.example/a%20b/sub/deeper/c.md\"", "\"http://one.example/a%20b/a.txt\"",
                                 "\"https://two.example/files/%E4%B8%AD%20%E6%96%87/x%20y.txt\""})
            EXPECT_NE(statements.find(link), std::string::npos) << link << (split ? " split" : "");
        // No link may fall back to the local path of the first tree.
        EXPECT_EQ(statements.find(tree()), std::string::npos);
    }
}

struct PatternCase {
    const char* title;
    std::vector<std::string> options;
    std::vector<std::string> listed;

    friend void PrintTo(const PatternCase& value, std::ostream* out) { *out << value.title; }
};

class ProgramPatternTest : public ProgramFixture, public testing::WithParamInterface<PatternCase> {};

TEST_P(ProgramPatternTest, PatternChoosesTheFiles)
{
    makeSmallTree();
    // A name without a dot tells patterns for every name from those that need an extension: "?.*"
    // takes a.txt but not this one.
    m_tree.file("tree/notes");
    const ProgramResult result = convert(GetParam().options, "out/page");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ListedNames(ReadFile(m_tree.path("work/out/page.html"))), GetParam().listed);
    EXPECT_EQ(result.out, CountAndPage(GetParam().listed.size(), "out/page.html"));
}

INSTANTIATE_TEST_SUITE_P(Patterns, ProgramPatternTest,
                         testing::Values(PatternCase{"DefaultListsEveryName", {}, {"c.md", "b.png", "a.txt", "notes"}},
                                         PatternCase{"OneExtension", {"-p", "*.txt"}, {"a.txt"}},
                                         PatternCase{"SeveralIgnoringCase", {"--pattern=*.PNG;*.md"}, {"c.md", "b.png"}},
                                         PatternCase{"QuestionMark", {"-p", "?.*"}, {"c.md", "b.png", "a.txt"}},
                                         PatternCase{"EmptyListsEveryFile", {"--pattern", ""}, {"c.md", "b.png", "a.txt", "notes"}},
                                         PatternCase{"NothingMatches", {"-p", "*.pdf"}, {}},
                                         PatternCase{
                                             "RepeatedPatternsAddUp", {"-p", "*.txt", "--pattern=*.md", "-p", "note?"}, {"c.md", "a.txt", "notes"}}),
                         [](const testing::TestParamInfo<PatternCase>& info) { return info.param.title; });

struct AttributeCase {
    const char* title;
    std::vector<std::string> options;
    std::vector<std::string> listed; // besides plain.txt

    friend void PrintTo(const AttributeCase& value, std::ostream* out) { *out << value.title; }
};

class ProgramAttributeTest : public ProgramFixture, public testing::WithParamInterface<AttributeCase> {
protected:
    // One file of each attribute beside a plain one.
    void makeAttributeTree() const
    {
        m_tree.file("tree/plain.txt");
        m_tree.file("tree/.hidden.txt");
        // ASSERT macros return from the function they stand in, which must therefore return void.
        ASSERT_EQ(::chmod(m_tree.file("tree/readonly.txt").c_str(), 0444), 0);
        // A FIFO is no regular file, which is what the --system switch is expected to add.
        ASSERT_EQ(::mkfifo(m_tree.path("tree/fifo").c_str(), 0644), 0);
        // Only the owner's write bit is left, so a user without root's rights cannot read the
        // file.
        ASSERT_EQ(::chmod(m_tree.file("tree/protected.txt").c_str(), 0200), 0);
    }
};

// Root may read every file, so the program runs as another user.
TEST_P(ProgramAttributeTest, SwitchesAddFilesOfTheirAttribute)
{
    const AttributeCase& attribute = GetParam();
    makeAttributeTree();
    const ProgramResult result = convert(attribute.options, "out/page", asUnprivilegedUser());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> expected = attribute.listed;
    // The plain file is expected in every case: a switch adds files and never replaces the normal
    // listing.
    expected.push_back("plain.txt");
    // Both sides are sorted because only the choice of files matters here, and the expected list
    // has plain.txt at its end wherever the page puts it.
    EXPECT_EQ(Sorted(ListedNames(ReadFile(m_tree.path("work/out/page.html")))), Sorted(expected));
}

// The last case shows that a pattern does not bring in other attributes: readonly.txt and
// protected.txt match *.txt but stay out, as their switches are not given.
INSTANTIATE_TEST_SUITE_P(Switches, ProgramAttributeTest,
                         testing::Values(AttributeCase{"NoneListsPlainFilesOnly", {}, {}}, AttributeCase{"Hidden", {"--hidden"}, {".hidden.txt"}},
                                         AttributeCase{"ReadOnly", {"--read-only"}, {"readonly.txt"}},
                                         AttributeCase{"System", {"--system"}, {"fifo"}},
                                         AttributeCase{"Protected", {"--protected"}, {"protected.txt"}},
                                         AttributeCase{"HiddenAndSystem", {"--hidden", "--system"}, {".hidden.txt", "fifo"}},
                                         AttributeCase{"HiddenWithPattern", {"--hidden", "-p", "*.txt"}, {".hidden.txt"}}),
                         [](const testing::TestParamInfo<AttributeCase>& info) { return info.param.title; });

// The same inputs through the command line and through a host that sets the
// views as the window's handlers do.
struct SameInputs {
    const char* title;
    std::vector<std::string> options;
    // Must set on the host exactly what the options say. A new option in a case needs its
    // counterpart here, or the two pages differ for that reason alone.
    std::function<void(RecordingHost&)> setUp;

    friend void PrintTo(const SameInputs& value, std::ostream* out) { *out << value.title; }
};

class ProgramSameAsCoreTest : public ProgramFixture, public testing::WithParamInterface<SameInputs> {
protected:
    // Names that go through the escaping, the Big5 encoding and its fallbacks.
    void makeVariedTree() const
    {
        m_tree.file("tree/a.txt");
        // Quotes, ampersands and angle brackets need escaping in a page or its script, while
        // percent, hash and question marks have a meaning of their own in links.
        m_tree.file("tree/say \"hi\".txt");
        m_tree.file("tree/R&D <draft>.doc");
        m_tree.file("tree/中文資料夾/報告.txt");
        // Big5 has no emoji, so this name cannot be written in that encoding directly.
        m_tree.file("tree/中文資料夾/emoji 😀.png");
        m_tree.file("tree/percent%20#hash?.txt");
        m_tree.file("tree/sub/deeper/c.md");
        m_tree.file("tree/sub/.hidden");
        // Compared as text file10 comes before file2, compared as numbers after it. If the two
        // runs sorted differently, the pages would differ.
        m_tree.file("tree/file10.txt");
        m_tree.file("tree/file2.txt");
    }
};

TEST_P(ProgramSameAsCoreTest, PageAndGlyphsAreTheCoresBytes)
{
    makeVariedTree();
    const ProgramResult result = convert(GetParam().options, "cli/page");
    ASSERT_EQ(result.exitCode, 0) << result.err;

    RecordingHost host(tree());
    host.name = m_tree.path("work/core/page"); // as far from the tree as work/cli, for the same relative links
    // The settings go in before the conversion is built and run on this host.
    GetParam().setUp(host);
    Conversion conversion(host);
    const RunOutcome outcome = conversion.RunConversion();
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::Finished) << outcome.cause;

    const std::string cliPage = ReadFile(m_tree.path("work/cli/page.html"));
    // Two empty pages would compare equal, so the comparison counts only together with this check.
    // The same holds for the glyphs below.
    EXPECT_FALSE(cliPage.empty());
    EXPECT_EQ(cliPage, ReadFile(m_tree.path("work/core/page.html")));
    for (const std::string& glyph : GlyphFileNames) {
        const std::string bytes = ReadFile(m_tree.path("work/cli/" + glyph));
        EXPECT_FALSE(bytes.empty()) << glyph;
        EXPECT_EQ(bytes, ReadFile(m_tree.path("work/core/" + glyph))) << glyph;
    }
    // The program's count line must be the text the core last put into the window's control,
    // followed by the page's path as it was given, not as an absolute path.
    EXPECT_EQ(result.out, host.lastText(Control::Text4) + "\ncorvasel: wrote cli/page.html\n");
}

// The unlimited case sets no depth on the host, so it also requires that 不限 on the command line
// equals the host's initial depth.
INSTANTIATE_TEST_SUITE_P(Inputs, ProgramSameAsCoreTest,
                         testing::Values(SameInputs{"Defaults", {}, [](RecordingHost&) {}},
                                         SameInputs{"Relative", {"-r"}, [](RecordingHost& host) { host.relative = true; }},
                                         SameInputs{"DepthAndPattern",
                                                    {"-d", "2", "-p", "*.txt;*.doc"},
                                                    [](RecordingHost& host) {
                                                        host.depth = "2";
                                                        host.fileView().setPattern("*.txt;*.doc");
                                                    }},
                                         SameInputs{"HiddenRelativeUnlimited",
                                                    {"--hidden", "-r", "-d", "不限"},
                                                    [](RecordingHost& host) {
                                                        host.relative = true;
                                                        host.fileView().setHidden(true);
                                                    }}),
                         [](const testing::TestParamInfo<SameInputs>& info) { return info.param.title; });

} // namespace
} // namespace corvasel::test
