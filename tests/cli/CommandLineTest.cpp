/*
 * Checks how CommandLine::Parse turns a list of arguments, given without the program's name, into
 * an action: open the window, convert, help, version or wrong. Three tables carry most of the
 * cases: lines that open the window, convert lines that are accepted, and lines that are refused.
 * A struct holds one case of its table, and a TEST_P parses the arguments and compares the outcome
 * with it. Two plain tests cover help and version, and what a convert line without options holds.
 * The tests create no folders or files; the paths in them are text to be parsed.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace corvasel {
namespace {

using Action = CommandLine::Action;

// One line that opens the window. The arguments are split already, as a shell would hand them
// over, so blanks and empty strings in them count.
struct WindowLine {
    // Also the last part of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores, as GoogleTest demands of parameter names.
    const char* title;
    std::vector<std::string> arguments;
    std::string folder; // where the window opens; empty for the working folder

    // GoogleTest finds this through the argument's type and shows the title when a case fails;
    // without it, it would print the struct's raw bytes.
    friend void PrintTo(const WindowLine& value, std::ostream* out) { *out << value.title; }
};

// Holds nothing of its own: it ties the parameter type to the TEST_P below, and each case becomes
// a test such as Lines/CommandLineWindowTest.OpensTheWindow/NoArguments, which a filter can pick.
class CommandLineWindowTest : public testing::TestWithParam<WindowLine> {};

TEST_P(CommandLineWindowTest, OpensTheWindow)
{
    const CommandLine line = CommandLine::Parse(GetParam().arguments);
    // ASSERT ends the case here, as the folder of a line read in another way would tell nothing;
    // the parser's own problem is printed to show why it refused the line.
    ASSERT_EQ(line.action(), Action::OpenWindow) << line.problem();
    EXPECT_EQ(line.windowFolder(), GetParam().folder);
}

// One operand alone is a folder whatever the word, save the exact word convert, which is the
// command: a folder of that name has to be given as "./convert". The "--" is dropped and makes
// what follows an operand, so {"--", "-tree"} opens "-tree" and {"--"} alone is the same as no
// arguments. An empty folder here therefore means that none was given; an empty string given as
// the folder is refused, as the last table shows.
INSTANTIATE_TEST_SUITE_P(Lines, CommandLineWindowTest,
                         testing::Values(WindowLine{"NoArguments", {}, ""}, WindowLine{"OneFolder", {"/data/tree"}, "/data/tree"},
                                         WindowLine{"AWordThatIsNoCommand", {"list"}, "list"},
                                         // A folder of that name may stand here: only the disk can tell.
                                         WindowLine{"ALoneMistypedCommand", {"conver"}, "conver"},
                                         WindowLine{"FolderNamedConvert", {"./convert"}, "./convert"},
                                         WindowLine{"DashesBeforeAFolderLikeAnOption", {"--", "-tree"}, "-tree"},
                                         WindowLine{"DashesAlone", {"--"}, ""}),
                         [](const testing::TestParamInfo<WindowLine>& info) { return info.param.title; });

// After the word convert, help wins over what else is wrong with the line: missing operands do not
// matter, nor does the unknown --bogus behind it. It is also found inside a bundle, where "-rh" is
// -r and then -h. Without the word the rule is stricter: "-h x" is refused in the last table.
TEST(CommandLineTest, HelpAndVersion)
{
    // The type is written out because a loop cannot deduce one from nested braces; the temporary
    // list lives until the loop ends.
    for (const std::vector<std::string>& help : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"convert", "--help"}, {"convert", "-h"}, {"convert", "-rh"}, {"convert", "dir", "--help", "--bogus"}}) {
        // EXPECT lets the loop go on, so one run tells of every help line that broke.
        EXPECT_EQ(CommandLine::Parse(help).action(), Action::Help) << help.back();
    }
    EXPECT_EQ(CommandLine::Parse({"--version"}).action(), Action::Version);
}

// These are the values a request has before an option changes it. Cases in the table below lean on
// them: "Quiet", for one, also expects relative to be still false.
TEST(CommandLineTest, ConvertStartsFromTheWindowsInitialValues)
{
    const CommandLine line = CommandLine::Parse({"convert", "/data/tree", "index"});
    ASSERT_EQ(line.action(), Action::Convert);
    const ConvertRequest& request = line.request();
    EXPECT_EQ(request.folder, "/data/tree");
    EXPECT_EQ(request.name, "index");
    // The depth is kept as text, not as a number: either this word, which means no limit, or the
    // digits as they were typed.
    EXPECT_EQ(request.depth, "不限");
    EXPECT_EQ(request.pattern, "*.*");
    EXPECT_FALSE(request.relative);
    EXPECT_FALSE(request.system);
    EXPECT_FALSE(request.readOnly);
    EXPECT_FALSE(request.protectedFiles);
    EXPECT_FALSE(request.hidden);
    EXPECT_FALSE(request.quiet);
}

// One convert line that is accepted, with a condition its request must meet.
struct Accepted {
    const char* title;
    std::vector<std::string> arguments;
    // A condition rather than a whole expected request, so that a case names only the fields it is
    // about; a field it leaves out is not checked, and a new field in ConvertRequest leaves the
    // old cases as they are.
    std::function<bool(const ConvertRequest&)> holds;

    friend void PrintTo(const Accepted& value, std::ostream* out) { *out << value.title; }
};

class CommandLineAcceptsTest : public testing::TestWithParam<Accepted> {};

TEST_P(CommandLineAcceptsTest, ReadsTheRequest)
{
    const CommandLine line = CommandLine::Parse(GetParam().arguments);
    // The request is looked at only once the line is known to be accepted. If it is not, the case
    // stops here and prints the problem, which says more than a failed condition would.
    ASSERT_EQ(line.action(), Action::Convert) << line.problem();
    // A failure says only that the condition was false; which case it was shows in the title.
    EXPECT_TRUE(GetParam().holds(line.request()));
}

// A value is the rest of its own argument or else the whole next one, even if that looks like an
// option: {"-d", "-3"} gives "-3". In a bundle the first letter that takes a value ends it, so
// "-rp*.c" is -r and the pattern "*.c". A later depth replaces the earlier one, while patterns and
// exclusions are joined with ";". A pattern without a piece, such as " ; ", turns the whole into
// "*.*", yet an empty one given alone stays empty. NAME loses a final ".html" but not ".htm", and
// a NAME of blanks alone becomes empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineAcceptsTest,
    testing::Values(
        Accepted{"DepthShortApart", {"convert", "-d", "2", "F", "N"}, [](const ConvertRequest& r) { return r.depth == "2"; }},
        Accepted{"DepthShortAttached", {"convert", "-d2.9", "F", "N"}, [](const ConvertRequest& r) { return r.depth == "2.9"; }},
        Accepted{"DepthLongEquals", {"convert", "--depth=不限", "F", "N"}, [](const ConvertRequest& r) { return r.depth == "不限"; }},
        Accepted{"DepthLongApart", {"convert", "--depth", " 3 ", "F", "N"}, [](const ConvertRequest& r) { return r.depth == " 3 "; }},
        Accepted{"DepthNegativeValue", {"convert", "-d", "-3", "F", "N"}, [](const ConvertRequest& r) { return r.depth == "-3"; }},
        Accepted{"DepthLowestNumber", {"convert", "-d", "-32768", "F", "N"}, [](const ConvertRequest& r) { return r.depth == "-32768"; }},
        Accepted{"DepthHighestNumber", {"convert", "-d", "32767.9", "F", "N"}, [](const ConvertRequest& r) { return r.depth == "32767.9"; }},
        Accepted{"LastDepthWins", {"convert", "-d", "1", "-d", "4", "F", "N"}, [](const ConvertRequest& r) { return r.depth == "4"; }},
        Accepted{"PatternShort", {"convert", "-p", "*.txt;*.md", "F", "N"}, [](const ConvertRequest& r) { return r.pattern == "*.txt;*.md"; }},
        Accepted{"PatternsAddUp",
                 {"convert", "-p", "*.txt", "--pattern=*.md;*.c", "-p*.h", "F", "N"},
                 [](const ConvertRequest& r) { return r.pattern == "*.txt;*.md;*.c;*.h"; }},
        Accepted{"PatternWithNoPieceListsEverythingWithOthers",
                 {"convert", "-p", "*.txt", "-p", " ; ", "F", "N"},
                 [](const ConvertRequest& r) { return r.pattern == "*.*"; }},
        Accepted{"OptionsBeforeTheWord",
                 {"-q", "--title=t", "convert", "F", "N"},
                 [](const ConvertRequest& r) { return r.quiet && r.options.title == "t" && r.folder == "F" && r.name == "N"; }},
        Accepted{"ValuesBeforeTheWordAreNoWord",
                 {"-p", "convert", "--json", "convert", "-rd", "2", "convert", "F", "N"},
                 [](const ConvertRequest& r) {
                     // Only the third "convert" is the command: -p takes the first as its value,
                     // --json the second, and -rd takes "2". So the parser must know which options
                     // take values before it has found the command.
                     return r.pattern == "convert" && r.options.jsonPath == "convert" && r.relative && r.depth == "2" && r.folder == "F";
                 }},
        Accepted{"WordAfterOptionsAndOperandsAfterIt",
                 {"--hidden", "convert", "-r", "convert", "N"},
                 [](const ConvertRequest& r) { return r.hidden && r.relative && r.folder == "convert" && r.name == "N"; }},
        Accepted{"PatternLongEmpty", {"convert", "--pattern", "", "F", "N"}, [](const ConvertRequest& r) { return r.pattern.empty(); }},
        Accepted{"Relative", {"convert", "-r", "F", "N"}, [](const ConvertRequest& r) { return r.relative && !r.quiet; }},
        Accepted{"RelativeLong", {"convert", "--relative", "F", "N"}, [](const ConvertRequest& r) { return r.relative; }},
        Accepted{"Quiet", {"convert", "--quiet", "F", "N"}, [](const ConvertRequest& r) { return r.quiet && !r.relative; }},
        Accepted{"Bundled", {"convert", "-rqd", "5", "F", "N"}, [](const ConvertRequest& r) { return r.relative && r.quiet && r.depth == "5"; }},
        Accepted{"BundledAttached", {"convert", "-rp*.c", "F", "N"}, [](const ConvertRequest& r) { return r.relative && r.pattern == "*.c"; }},
        Accepted{"System",
                 {"convert", "--system", "F", "N"},
                 [](const ConvertRequest& r) { return r.system && !r.readOnly && !r.protectedFiles && !r.hidden; }},
        Accepted{"ReadOnly",
                 {"convert", "--read-only", "F", "N"},
                 [](const ConvertRequest& r) { return !r.system && r.readOnly && !r.protectedFiles && !r.hidden; }},
        Accepted{"Protected",
                 {"convert", "--protected", "F", "N"},
                 [](const ConvertRequest& r) { return !r.system && !r.readOnly && r.protectedFiles && !r.hidden; }},
        Accepted{"Hidden",
                 {"convert", "--hidden", "F", "N"},
                 [](const ConvertRequest& r) { return !r.system && !r.readOnly && !r.protectedFiles && r.hidden; }},
        Accepted{"OptionsAfterOperands",
                 {"convert", "F", "N", "-r", "-d", "1"},
                 [](const ConvertRequest& r) { return r.folder == "F" && r.name == "N" && r.relative && r.depth == "1"; }},
        Accepted{"OptionsBetweenOperands",
                 {"convert", "F", "--hidden", "N"},
                 [](const ConvertRequest& r) { return r.folder == "F" && r.name == "N" && r.hidden; }},
        Accepted{"DashesEndOptions",
                 {"convert", "--", "-F", "-r"},
                 [](const ConvertRequest& r) { return r.folder == "-F" && r.name == "-r" && !r.relative; }},
        Accepted{"LoneDashIsAnOperand", {"convert", "-", "N"}, [](const ConvertRequest& r) { return r.folder == "-"; }},
        Accepted{"EmptyNameGoesThrough", {"convert", "F", ""}, [](const ConvertRequest& r) { return r.name.empty(); }},
        Accepted{"NameWithFolderPart", {"convert", "F", "out/sub/page"}, [](const ConvertRequest& r) { return r.name == "out/sub/page"; }},
        Accepted{"NameOfThePageFile", {"convert", "F", "index.html"}, [](const ConvertRequest& r) { return r.name == "index"; }},
        Accepted{"NameOfThePageFileInAFolder", {"convert", "F", "out/index.html"}, [](const ConvertRequest& r) { return r.name == "out/index"; }},
        Accepted{"NameEndingInAnotherExtension", {"convert", "F", "index.htm"}, [](const ConvertRequest& r) { return r.name == "index.htm"; }},
        Accepted{"NameOfBlanksIsEmpty", {"convert", "F", " \t "}, [](const ConvertRequest& r) { return r.name.empty(); }},
        Accepted{"NameOfTheExtensionAloneIsEmpty", {"convert", "F", ".html"}, [](const ConvertRequest& r) { return r.name.empty(); }},
        Accepted{"NameWithBlanksInsideIsKept", {"convert", "F", " a b "}, [](const ConvertRequest& r) { return r.name == " a b "; }},
        // What the window has no control for.
        Accepted{"NoneOfTheNewOptions",
                 {"convert", "F", "N"},
                 [](const ConvertRequest& r) {
                     // Covers the options without a control in the window, at their values when
                     // none is given; split and publishOnlyComplete have cases of their own
                     // further down.
                     const RunOptions& o = r.options;
                     // The title is tested for being absent, not for being empty:
                     // "EmptyTitleIsATitle" expects an empty title to count as one given, so the
                     // two must stay apart.
                     return o.moreTopFolders.empty() && !o.search && !o.details && !o.title && o.exclude.empty() && !o.omitOutput && o.jsonPath.empty();
                 }},
        Accepted{"SeveralFolders",
                 {"convert", "A", "-r", "B", "C", "N"},
                 [](const ConvertRequest& r) {
                     // The last operand is the name and the first the folder; those between go to
                     // moreTopFolders in their order. Here A, B, C and N give folder A, then B and
                     // C, and the name N, and the -r among them shifts nothing.
                     return r.folder == "A" && r.options.moreTopFolders == std::vector<std::string>{"B", "C"} && r.name == "N" && r.relative;
                 }},
        Accepted{"SearchAndDetails",
                 {"convert", "--search", "--details", "F", "N"},
                 [](const ConvertRequest& r) { return r.options.search && r.options.details && !r.options.omitOutput; }},
        Accepted{"Title", {"convert", "--title=檔案 <伺服器>", "F", "N"}, [](const ConvertRequest& r) { return r.options.title == "檔案 <伺服器>"; }},
        Accepted{"EmptyTitleIsATitle", {"convert", "--title", "", "F", "N"}, [](const ConvertRequest& r) { return r.options.title == ""; }},
        Accepted{"ExclusionsAddUp",
                 {"convert", "--exclude", "*.tmp", "--exclude=.git;node_modules", "F", "N"},
                 [](const ConvertRequest& r) { return r.options.exclude == "*.tmp;.git;node_modules"; }},
        Accepted{"OmitOutput", {"convert", "--omit-output", "F", "N"}, [](const ConvertRequest& r) { return r.options.omitOutput; }},
        Accepted{"Json", {"convert", "--json", "out/list.json", "F", "N"}, [](const ConvertRequest& r) { return r.options.jsonPath == "out/list.json"; }},
        Accepted{"Split", {"convert", "F", "N", "--split"}, [](const ConvertRequest& r) { return r.options.split && r.name == "N"; }},
        Accepted{"OnePageByDefault", {"convert", "F", "N"}, [](const ConvertRequest& r) { return !r.options.split; }},
        Accepted{"Strict", {"convert", "--strict", "F", "N"}, [](const ConvertRequest& r) { return r.options.publishOnlyComplete; }},
        Accepted{"PublishingAnyPageByDefault", {"convert", "F", "N"}, [](const ConvertRequest& r) { return !r.options.publishOnlyComplete; }},
        Accepted{"StrictWithAListingFile",
                 {"convert", "--strict", "--json", "list.json", "F", "N"},
                 [](const ConvertRequest& r) { return r.options.publishOnlyComplete && r.options.jsonPath == "list.json"; }},
        Accepted{"Dangling", {"convert", "--dangling", "F", "N"}, [](const ConvertRequest& r) { return r.danglingLinks && !r.hidden; }},
        Accepted{"NoDanglingLinksByDefault", {"convert", "F", "N"}, [](const ConvertRequest& r) { return !r.danglingLinks; }}),
    [](const testing::TestParamInfo<Accepted>& info) { return info.param.title; });

// The common end of the five depth problems below; the space at its start parts it from the
// reason, as in: not a number (give ...).
const std::string DepthHint = " (give 不限, or a number from -32768 to 32767)";

// One line that is refused, and what the user is told about it.
struct Refused {
    const char* title;
    std::vector<std::string> arguments;
    // The full message, compared letter by letter, so a change of wording in the parser needs the
    // same change here.
    std::string problem;

    friend void PrintTo(const Refused& value, std::ostream* out) { *out << value.title; }
};

class CommandLineRefusesTest : public testing::TestWithParam<Refused> {};

TEST_P(CommandLineRefusesTest, NamesTheProblem)
{
    const CommandLine line = CommandLine::Parse(GetParam().arguments);
    // EXPECT rather than ASSERT, so that a line with the wrong action still shows its problem text
    // beside the expected one.
    EXPECT_EQ(line.action(), Action::Wrong);
    EXPECT_EQ(line.problem(), GetParam().problem);
}

// A near miss gets a suggestion: swapped letters, a missing letter or another case. "--ab" is too
// far from all, and "--rel" is neither taken for --relative nor given a hint. When operands run
// short, options that took a separate argument are named: in "-d F out/x" the F went to -d, and
// this is told instead of F being no number; "-d2" took none and is not named. The depth range
// behaves as if the number were rounded down first: 32767.9 passes above, while -32768.5 falls
// below -32768 and is refused. --title and --json may be given once, even with equal values.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineRefusesTest,
    testing::Values(
        Refused{"TwoOperandsWithoutCommand",
                {"/data/tree", "index"},
                "unexpected argument 'index': the window opens at one FOLDER; to write a page, use corvasel convert FOLDER NAME"},
        Refused{"EmptyWindowFolder", {""}, "FOLDER is empty"}, Refused{"ShortHelpWithMore", {"-h", "x"}, "unexpected argument 'x' after -h"},
        Refused{"ConvertOptionWithoutTheWord", {"-d", "2"}, "option '-d' belongs to convert: corvasel convert [OPTION]... FOLDER... NAME"},
        Refused{"ConvertOptionBeforeAFolder", {"-q", "tree"}, "option '-q' belongs to convert: corvasel convert [OPTION]... FOLDER... NAME"},
        Refused{"UnknownOptionBeforeTheWord", {"--detials", "convert", "F", "N"}, "unknown option '--detials'; did you mean --details?"},
        Refused{"UnknownTopOption", {"--frobnicate"}, "unknown option '--frobnicate'"},
        Refused{"JsonTwice", {"convert", "--json=a", "F", "N", "--json", "b"}, "option '--json' given more than once"},
        Refused{"JsonTwiceTheSame", {"convert", "--json=a", "--json=a", "F", "N"}, "option '--json' given more than once"},
        Refused{"TitleTwice", {"convert", "--title=", "--title", "x", "F", "N"}, "option '--title' given more than once"},
        Refused{"SwappedLetters", {"convert", "--detials", "F", "N"}, "unknown option '--detials'; did you mean --details?"},
        Refused{"LetterMissing", {"convert", "--hiden", "F", "N"}, "unknown option '--hiden'; did you mean --hidden?"},
        Refused{"LetterCase", {"convert", "--Search", "F", "N"}, "unknown option '--Search'; did you mean --search?"},
        Refused{"ClosestOfSeveral", {"convert", "--jsno=x", "F", "N"}, "unknown option '--jsno'; did you mean --json?"},
        Refused{"ShortNameFarFromAll", {"convert", "--ab", "F", "N"}, "unknown option '--ab'"},
        Refused{"VersionWithMore", {"--version", "x"}, "unexpected argument 'x' after --version"},
        Refused{"NoOperands", {"convert"}, "missing FOLDER and NAME"}, Refused{"OneOperand", {"convert", "F"}, "missing NAME"},
        Refused{"OneOperandAndOptions", {"convert", "-r", "F", "-q"}, "missing NAME"},
        // An option that took the next operand as its value is named when operands then run short.
        Refused{"DepthTookTheFolder", {"convert", "-d", "F", "out/x"}, "missing NAME; option '-d' took 'F' as its value"},
        Refused{"BundleTookTheFolder", {"convert", "-rd", "F", "out/x"}, "missing NAME; option '-d' took 'F' as its value"},
        Refused{"LongOptionsTookBoth",
                {"convert", "--title", "F", "--json", "out/x"},
                "missing FOLDER and NAME; option '--title' took 'F' as its value; option '--json' took 'out/x' as its value"},
        Refused{"ValueInTheSameArgumentTookNone", {"convert", "-d2", "F"}, "missing NAME"},
        Refused{"CommandMistyped", {"conver", "F", "N"}, "unknown command 'conver'; did you mean convert?"},
        Refused{"HelpAsACommand", {"help", "convert"}, "unknown command 'help'; for the help, use corvasel --help"},
        // The listing would be out before --strict decides.
        Refused{"StrictWithListingToStandardOutput",
                {"convert", "--strict", "--json", "-", "F", "N"},
                "--strict and --json - cannot be given together: the listing goes out as the walk goes, before --strict decides; give --json a FILE"},
        Refused{"EmptyFurtherFolder", {"convert", "F", "", "N"}, "FOLDER is empty"},
        Refused{"JsonWithoutFile", {"convert", "--json=", "F", "N"}, "the JSON FILE '' names no file"},
        Refused{"JsonIntoAFolder", {"convert", "--json", "out/", "F", "N"}, "the JSON FILE 'out/' names no file"},
        Refused{"JsonAtDotDot", {"convert", "--json", "a/..", "F", "N"}, "the JSON FILE 'a/..' names no file"},
        Refused{"TitleWithoutValue", {"convert", "F", "N", "--title"}, "option '--title' needs a value"},
        Refused{"SearchTakesNoValue", {"convert", "--search=yes", "F", "N"}, "option '--search' takes no value"},
        Refused{"EmptyFolder", {"convert", "", "N"}, "FOLDER is empty"},
        Refused{"UnknownLong", {"convert", "--depht", "2", "F", "N"}, "unknown option '--depht'; did you mean --depth?"},
        Refused{"UnknownLongWithValue", {"convert", "--colour=red", "F", "N"}, "unknown option '--colour'"},
        Refused{"NoAbbreviations", {"convert", "--rel", "F", "N"}, "unknown option '--rel'"},
        Refused{"UnknownShort", {"convert", "-x", "F", "N"}, "unknown option '-x'"},
        Refused{"UnknownShortInBundle", {"convert", "-rx", "F", "N"}, "unknown option '-x'"},
        Refused{"ShortDepthWithoutValue", {"convert", "F", "N", "-d"}, "option '-d' needs a value"},
        Refused{"LongPatternWithoutValue", {"convert", "F", "N", "--pattern"}, "option '--pattern' needs a value"},
        Refused{"SwitchWithValue", {"convert", "--hidden=1", "F", "N"}, "option '--hidden' takes no value"},
        Refused{"HelpWithValue", {"convert", "--help=me"}, "option '--help' takes no value"},
        Refused{"DepthEmpty", {"convert", "--depth=", "F", "N"}, "depth limit \"\": not a number" + DepthHint},
        Refused{"DepthNoNumber", {"convert", "-d", "abc", "F", "N"}, "depth limit \"abc\": not a number" + DepthHint},
        Refused{"DepthWithExponent", {"convert", "-d1e3", "F", "N"}, "depth limit \"1e3\": not a number" + DepthHint},
        Refused{"DepthAboveTheRange", {"convert", "--depth", "32768", "F", "N"}, "depth limit \"32768\": out of range" + DepthHint},
        Refused{"DepthBelowTheRange", {"convert", "-d", "-32768.5", "F", "N"}, "depth limit \"-32768.5\": out of range" + DepthHint}),
    [](const testing::TestParamInfo<Refused>& info) { return info.param.title; });

} // namespace
} // namespace corvasel
