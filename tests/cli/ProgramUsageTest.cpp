// The usage, --help and --version, and wrong command lines, run as a child
// process.

#include "ProgramFixture.h"

#include "CommandLine.h"

#include <ostream>

namespace corvasel::test {
namespace {

// The second and last line on standard error after a wrong command line; the first names the
// problem.
const std::string Hint = "Try 'corvasel --help' for more information.\n";

class ProgramUsageTest : public ProgramFixture {};

TEST_F(ProgramUsageTest, HelpPrintsTheUsage)
{
    // A bare "convert" is a wrong command line with status 2 (see NoOperands below), yet with
    // --help behind it the missing operands do not matter and the status is 0.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"}, std::vector<std::string>{"convert", "--help"}}) {
        const ProgramResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments.back();
        // HelpText() is the program's own function, so this equality would hold for whatever text
        // it returns. The two checks after it pin down the first line and one section
        // independently.
        EXPECT_EQ(result.out, HelpText());
        EXPECT_TRUE(result.out.starts_with("Usage: corvasel [FOLDER]\n"));
        EXPECT_NE(result.out.find("\nExit status:\n"), std::string::npos);
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(ProgramUsageTest, VersionPrintsTheProjectVersion)
{
    const ProgramResult result = run({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    // The pieces join at compile time, so CORVASEL_VERSION must be a string literal.
    EXPECT_EQ(result.out, "corvasel " CORVASEL_VERSION "\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(ProgramUsageTest, OptionsMayStandBeforeTheCommandWord)
{
    m_tree.file("tree/a.txt");
    // The value of --title must be taken along with its option, or "早" would be read as an operand
    // before the command word. The same -q without "convert" is an error, as
    // ConvertOptionWithoutTheWord shows.
    const ProgramResult result = run({"-q", "--title", "早", "convert", tree(), "out/page"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(FolderEntries(m_tree.path("work/out")), GlyphsAnd({"page.html"}));
}

struct WrongUsage {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* title;
    std::vector<std::string> arguments; // "TREE" stands for the fixture's tree
    // The exact text between "corvasel: " and the line end, compared whole.
    std::string problem;

    // GoogleTest finds this by its name and shows the title in its messages, not a dump of the
    // object's bytes.
    friend void PrintTo(const WrongUsage& value, std::ostream* out) { *out << value.title; }
};

class ProgramWrongUsageTest : public ProgramFixture, public testing::WithParamInterface<WrongUsage> {};

TEST_P(ProgramWrongUsageTest, PrintsTheProblemAndWhereHelpIsAndWritesNothing)
{
    m_tree.file("tree/a.txt");
    // A copy, because the parameter is const and shared. The tree's path does not exist yet when
    // the table is built, so the placeholder is swapped here; it must be the entire argument, as a
    // part such as "TREE/x" would stay as it is.
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        if (argument == "TREE")
            argument = tree();
    }
    const ProgramResult result = run(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "corvasel: " + GetParam().problem + "\n" + Hint);
    // The work folder must stay empty: the command line is refused before any output, even a
    // folder such as out/, is made.
    EXPECT_EQ(FolderEntries(work()), std::vector<std::string>{});
    EXPECT_EQ(FolderEntries(tree()), std::vector<std::string>{"a.txt"});
}

// Several cases depend on the last operand being NAME and those before it FOLDERs. In {"convert",
// "TREE", "", "page"} the empty text is the second of three operands, so the problem is "FOLDER is
// empty"; with "TREE" alone, NAME is what is missing. Options may also follow the operands, as in
// ListingTwice, where the second --json comes last.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProgramWrongUsageTest,
    testing::Values(
        WrongUsage{"TwoOperandsWithoutCommand",
                   {"TREE", "page"},
                   "unexpected argument 'page': the window opens at one FOLDER; to write a page, use corvasel convert FOLDER NAME"},
        WrongUsage{"UnknownTopOption", {"--frobnicate"}, "unknown option '--frobnicate'"},
        WrongUsage{"HelpWithMore", {"--help", "convert"}, "unexpected argument 'convert' after --help"},
        WrongUsage{"NoOperands", {"convert"}, "missing FOLDER and NAME"}, WrongUsage{"OnlyFolder", {"convert", "TREE"}, "missing NAME"},
        WrongUsage{"EmptySecondFolder", {"convert", "TREE", "", "page"}, "FOLDER is empty"},
        WrongUsage{"JsonIntoAFolder", {"convert", "--json", "out/", "TREE", "page"}, "the JSON FILE 'out/' names no file"},
        WrongUsage{"EmptyFolder", {"convert", "", "page"}, "FOLDER is empty"},
        WrongUsage{"UnknownLongOption", {"convert", "--deep", "2", "TREE", "page"}, "unknown option '--deep'"},
        WrongUsage{"MistypedOption", {"convert", "--detials", "TREE", "page"}, "unknown option '--detials'; did you mean --details?"},
        WrongUsage{"ListingTwice", {"convert", "--json", "a.json", "TREE", "page", "--json=b.json"}, "option '--json' given more than once"},
        WrongUsage{"TitleTwice", {"convert", "--title=a", "--title=b", "TREE", "page"}, "option '--title' given more than once"},
        WrongUsage{"ConvertOptionWithoutTheWord", {"-q", "TREE"}, "option '-q' belongs to convert: corvasel convert [OPTION]... FOLDER... NAME"},
        WrongUsage{"UnknownShortOption", {"convert", "-x", "TREE", "page"}, "unknown option '-x'"},
        WrongUsage{"DepthWithoutValue", {"convert", "TREE", "page", "--depth"}, "option '--depth' needs a value"},
        WrongUsage{"PatternWithoutValue", {"convert", "TREE", "page", "-p"}, "option '-p' needs a value"},
        WrongUsage{"SwitchWithValue", {"convert", "--relative=yes", "TREE", "page"}, "option '--relative' takes no value"},
        WrongUsage{"WebAddressWithRelativeLinks",
                   {"convert", "-r", "--base-url", "http://h/", "TREE", "page"},
                   "--base-url and -r (--relative) exclude each other: links go under the web address"},
        WrongUsage{"WebAddressOfAnotherScheme",
                   {"convert", "--base-url=ftp://h/", "TREE", "page"},
                   "'ftp://h/' is no web address: give URL or FOLDER=URL, the URL beginning with http:// or https://"},
        WrongUsage{"WebAddressWithAQuery",
                   {"convert", "--base-url=http://h/get?f=", "TREE", "page"},
                   "the web address 'http://h/get?f=' holds a query (?) or a fragment (#): links are put under a folder's address"},
        WrongUsage{"WebAddressForNoFolder",
                   {"convert", "--base-url", "/elsewhere=http://h/", "TREE", "page"},
                   "the web address for '/elsewhere' names no FOLDER or listing of this run"}),
    [](const testing::TestParamInfo<WrongUsage>& info) { return info.param.title; });

} // namespace
} // namespace corvasel::test
