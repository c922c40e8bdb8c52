// The command line's conventions, one case per row: what build/corvasel
// prints, its exit status and what it writes into work/out, run as a child
// process without a display, on a tree of three files.

#include "ProgramFixture.h"

#include "CommandLine.h"

#include <ostream>

namespace corvasel::test {
namespace {

// Follows complaints about how the command line is formed. Messages about a folder that is missing
// or is a file go without it.
const std::string Hint = "Try 'corvasel --help' for more information.\n";
// A build without the window says so before it looks for a display.
const std::string NoDisplay = CORVASEL_HAS_WINDOW ? "corvasel: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                                                    "'corvasel convert FOLDER NAME' writes a page without one\n"
                                                  : "corvasel: this corvasel was built without its window; use 'corvasel convert FOLDER NAME'\n";
// /dev/full fails each write with ENOSPC, whose text this is; output that was lost must turn into
// an error, not a silent success.
const std::string FullDevice = "corvasel: write error: No space left on device\n";
// Starts with a blank because it continues the line that names the bad value. 不限 means "no limit";
// the bounds are those of a signed 16-bit number.
const std::string DepthHint = " (give 不限, or a number from -32768 to 32767)\n";
// Shared by the empty name and the name of blanks, which must be refused alike, with -q too.
const std::string EmptyName = "請輸入檔名!!\ncorvasel: NAME is empty (or blanks only): give the page's name\n";
// The small tree has three files, and "out/page" gets the ending .html.
const std::string Count = CountAndPage(3, "out/page.html");
const std::string HelpMark = "HELP"; // stands for the whole help text

// What the output folder work/out holds afterwards.
const std::vector<std::string> Untouched{};
// The result is compared as a whole vector, so its order has to be the one FolderEntries gives.
std::vector<std::string> WithPage(const std::string& page) { return GlyphsAnd({page}); }

// A row states everything a run may leave behind: status, both streams and the output folder.
// Status 0 is success, 1 a run that failed, 2 arguments that were refused. errStartsOnly serves a
// message whose end the row leaves open.
struct Convention {
    const char* title;
    std::vector<std::string> arguments; // "TREE" stands for the tree's path
    int exitCode;
    std::string out; // HelpMark: the help text
    std::string err; // "TREE" stands for the tree's path
    std::vector<std::string> outAfter;
    bool outputIsFull = false; // standard output is /dev/full
    bool errStartsOnly = false;

    friend void PrintTo(const Convention& value, std::ostream* out) { *out << value.title; }
};

class ProgramConventionsTest : public ProgramFixture, public testing::WithParamInterface<Convention> {
protected:
    std::string withTree(std::string text) const
    {
        // The search resumes where the path was put in, so that path must not contain "TREE"
        // itself. "'TREE/a.txt'" becomes the quoted path of a.txt in the tree, in arguments and
        // expected messages alike.
        for (auto at = text.find("TREE"); at != std::string::npos; at = text.find("TREE", at))
            text.replace(at, 4, tree());
        return text;
    }
};

TEST_P(ProgramConventionsTest, Holds)
{
    const Convention& convention = GetParam();
    makeSmallTree();
    // With a folder of this name in the working folder, the rows can show that "convert" is still
    // read as the command and that "./convert" reaches the folder.
    m_tree.folder("work/convert");
    std::vector<std::string> arguments;
    for (const std::string& argument : convention.arguments)
        arguments.push_back(withTree(argument));
    // Nothing is captured then, so such rows expect an empty out and judge the run by its status
    // and message.
    if (convention.outputIsFull)
        m_program.setStandardOutput("/dev/full");

    const ProgramResult result = run(arguments);
    EXPECT_EQ(result.exitCode, convention.exitCode) << result.err;
    // The help is compared with the text the program's own sources supply, so rewording it does
    // not break these rows.
    EXPECT_EQ(result.out, convention.out == HelpMark ? std::string(HelpText()) : convention.out);
    if (convention.errStartsOnly)
        EXPECT_TRUE(result.err.starts_with(withTree(convention.err))) << result.err;
    else
        EXPECT_EQ(result.err, withTree(convention.err));
    // A refused or failed run must leave no half-written page, so the folder is checked for those
    // rows as well.
    EXPECT_EQ(FolderEntries(m_tree.path("work/out")), convention.outAfter);
    // The source tree must come out with the same top entries; a page written into it by mistake
    // would show here.
    EXPECT_EQ(FolderEntries(tree()), (std::vector<std::string>{"a.txt", "sub"}));
}

// Limits are tested from both sides: 32767 and -32768 pass, 32768 and -32769 are refused. The
// suggestion reaches two edits, a swap of neighbours counting as one: "conver" lacks one letter,
// "cnovret" has two swaps (no for on, re for er), while "conv" lacks three and gets none. A lone
// wrong word is taken for a folder and reported as missing; followed by operands, it is an unknown
// command. The window rows end with the display message because Program removes the display
// variables. Titles become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramConventionsTest,
    testing::Values(
        // Help and version
        Convention{"ShortHelp", {"-h"}, 0, HelpMark, "", Untouched}, Convention{"LongHelp", {"--help"}, 0, HelpMark, "", Untouched},
        Convention{"HelpOfConvert", {"convert", "-h", "TREE", "out/page"}, 0, HelpMark, "", Untouched},
        Convention{"HelpIntoAFullDevice", {"--help"}, 1, "", FullDevice, Untouched, true},
        Convention{"VersionIntoAFullDevice", {"--version"}, 1, "", FullDevice, Untouched, true},
        // Quiet
        Convention{"CountOnSuccess", {"convert", "TREE", "out/page"}, 0, Count, "", WithPage("page.html")},
        Convention{"QuietSuccessPrintsNothing", {"convert", "-q", "TREE", "out/page"}, 0, "", "", WithPage("page.html")},
        Convention{"QuietStillReportsARefusal", {"convert", "--quiet", "TREE", ""}, 2, "", EmptyName, Untouched},
        Convention{"QuietStillReportsAFailure",
                   {"convert", "-q", "TREE", "missing/deeper/page"},
                   1,
                   "",
                   "此路徑無法寫入!!\ncorvasel: ",
                   Untouched,
                   false,
                   true},
        // Depth
        Convention{"DepthThatIsNoNumber",
                   {"convert", "-d", "abc", "TREE", "out/page"},
                   2,
                   "",
                   "corvasel: depth limit \"abc\": not a number" + DepthHint + Hint,
                   Untouched},
        Convention{"DepthAboveTheRange",
                   {"convert", "--depth=32768", "TREE", "out/page"},
                   2,
                   "",
                   "corvasel: depth limit \"32768\": out of range" + DepthHint + Hint,
                   Untouched},
        Convention{"DepthBelowTheRange",
                   {"convert", "-q", "-d", "-32769", "TREE", "out/page"},
                   2,
                   "",
                   "corvasel: depth limit \"-32769\": out of range" + DepthHint + Hint,
                   Untouched},
        Convention{"DepthAtTheTop", {"convert", "-d", "32767", "TREE", "out/page"}, 0, Count, "", WithPage("page.html")},
        Convention{"DepthAtTheBottomMeansNoLimit", {"convert", "-d", "-32768", "TREE", "out/page"}, 0, Count, "", WithPage("page.html")},
        // Name
        Convention{"NameEndingInHtmlNamesThePageFile",
                   {"convert", "TREE", "out/index.html"},
                   0,
                   CountAndPage(3, "out/index.html"),
                   "",
                   WithPage("index.html")},
        Convention{"NameOfBlanksIsRefusedLikeAnEmptyOne", {"convert", "TREE", "  \t "}, 2, "", EmptyName, Untouched},
        Convention{"EmptyName", {"convert", "TREE", ""}, 2, "", EmptyName, Untouched},
        // The window
        Convention{"NoArgumentsWithoutADisplay", {}, 1, "", NoDisplay, Untouched},
        Convention{"FolderWithoutADisplay", {"TREE"}, 1, "", NoDisplay, Untouched},
        Convention{"FolderNamedConvertIsReachedThroughItsPath", {"./convert"}, 1, "", NoDisplay, Untouched},
        Convention{"ConvertIsTheCommandWord", {"convert"}, 2, "", "corvasel: missing FOLDER and NAME\n" + Hint, Untouched},
        Convention{"MissingFolder", {"no-such-folder"}, 2, "", "corvasel: no such folder: 'no-such-folder'\n", Untouched},
        // A slip of the command word: a folder of that name would be opened.
        Convention{"CommandMistyped", {"conver"}, 2, "", "corvasel: no such folder: 'conver'; did you mean convert?\n", Untouched},
        Convention{"CommandTwoSwapsAway", {"cnovret"}, 2, "", "corvasel: no such folder: 'cnovret'; did you mean convert?\n", Untouched},
        Convention{"CommandThreeEditsAway", {"conv"}, 2, "", "corvasel: no such folder: 'conv'\n", Untouched},
        Convention{"CommandMistypedWithOperands",
                   {"covnert", "TREE", "out/page"},
                   2,
                   "",
                   "corvasel: unknown command 'covnert'; did you mean convert?\n" + Hint,
                   Untouched},
        Convention{"HelpAsACommand", {"help"}, 2, "", "corvasel: no such folder: 'help'; for the help, use corvasel --help\n", Untouched},
        Convention{"FolderThatIsAFile", {"TREE/a.txt"}, 2, "", "corvasel: not a folder: 'TREE/a.txt'\n", Untouched},
        // Usage errors
        Convention{"StrictWithListingToStandardOutput",
                   {"convert", "--strict", "--json", "-", "TREE", "out/page"},
                   2,
                   "",
                   "corvasel: --strict and --json - cannot be given together: the listing goes out as the walk goes, before --strict decides; "
                   "give --json a FILE\n"
                       + Hint,
                   Untouched},
        Convention{"UnknownOption", {"--frobnicate"}, 2, "", "corvasel: unknown option '--frobnicate'\n" + Hint, Untouched}),
    [](const testing::TestParamInfo<Convention>& info) { return info.param.title; });

} // namespace
} // namespace corvasel::test
