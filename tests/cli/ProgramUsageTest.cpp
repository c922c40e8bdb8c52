// The usage, --help and --version, and wrong command lines, run as a child
// process.

#include "ProgramFixture.h"

#include <ostream>

#include <filesystem>
#include <fstream>

namespace corvasel::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> UsageLines{
    "corvasel                                  open the window",
    "corvasel convert [options] FOLDER NAME    write NAME.html and the eight glyph files",
    "corvasel --help | --version",
    "  -d, --depth TEXT     depth limit as in the window's depth box (default 不限)",
    "  -r, --relative       links relative to FOLDER (the window's 轉相對路徑 box)",
    "  -p, --pattern TEXT   file-name pattern (default *.*)",
    "      --system --read-only --protected --hidden",
    "                       also list files with that attribute (the four boxes)",
    "  -q, --quiet          no progress output",
};

std::string Usage()
{
    std::string text;
    for (const std::string& line : UsageLines)
        text += line + "\n";
    return text;
}

class ProgramUsageTest : public ProgramFixture {};

TEST_F(ProgramUsageTest, HelpPrintsTheUsage)
{
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"}, std::vector<std::string>{"convert", "--help"}}) {
        const ProgramResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments.back();
        EXPECT_EQ(result.out, Usage());
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(ProgramUsageTest, VersionPrintsTheProjectVersion)
{
    const ProgramResult result = run({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "corvasel " CORVASEL_VERSION "\n");
    EXPECT_EQ(result.err, "");
}

struct WrongUsage {
    const char* title;
    std::vector<std::string> arguments; // "TREE" stands for the fixture's tree
    std::string problem;

    friend void PrintTo(const WrongUsage& value, std::ostream* out) { *out << value.title; }
};

class ProgramWrongUsageTest : public ProgramFixture, public testing::WithParamInterface<WrongUsage> {};

TEST_P(ProgramWrongUsageTest, PrintsTheProblemAndTheUsageAndWritesNothing)
{
    m_tree.file("tree/a.txt");
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        if (argument == "TREE")
            argument = tree();
    }
    const ProgramResult result = run(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "corvasel: " + GetParam().problem + "\n" + Usage());
    EXPECT_EQ(FolderEntries(work()), std::vector<std::string>{});
    EXPECT_EQ(FolderEntries(tree()), std::vector<std::string>{"a.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ProgramWrongUsageTest,
    testing::Values(WrongUsage{"UnknownCommand", {"transform", "TREE", "page"}, "unknown command 'transform'"},
                    WrongUsage{"UnknownTopOption", {"--frobnicate"}, "unknown option '--frobnicate'"},
                    WrongUsage{"HelpWithMore", {"--help", "convert"}, "unexpected argument 'convert' after --help"},
                    WrongUsage{"NoOperands", {"convert"}, "missing FOLDER and NAME"}, WrongUsage{"OnlyFolder", {"convert", "TREE"}, "missing NAME"},
                    WrongUsage{"ThreeOperands", {"convert", "TREE", "page", "more"}, "unexpected argument 'more'"},
                    WrongUsage{"EmptyFolder", {"convert", "", "page"}, "FOLDER is empty"},
                    WrongUsage{"UnknownLongOption", {"convert", "--deep", "2", "TREE", "page"}, "unknown option '--deep'"},
                    WrongUsage{"UnknownShortOption", {"convert", "-x", "TREE", "page"}, "unknown option '-x'"},
                    WrongUsage{"DepthWithoutValue", {"convert", "TREE", "page", "--depth"}, "option '--depth' needs a value"},
                    WrongUsage{"PatternWithoutValue", {"convert", "TREE", "page", "-p"}, "option '-p' needs a value"},
                    WrongUsage{"SwitchWithValue", {"convert", "--relative=yes", "TREE", "page"}, "option '--relative' takes no value"}),
    [](const testing::TestParamInfo<WrongUsage>& info) { return info.param.title; });

// `corvasel` alone starts the window program that lies beside it.
TEST_F(ProgramUsageTest, NoArgumentsStartsTheWindowProgramBesideIt)
{
    const std::string copy = m_tree.path("bin/corvasel");
    fs::create_directories(m_tree.path("bin"));
    fs::copy_file(CORVASEL_PROGRAM, copy);
    const std::string window = m_tree.file("bin/corvasel-window", "#!/bin/sh\necho \"window started with $# arguments\"\n");
    fs::permissions(window, fs::perms::owner_all);

    const ProgramResult result = Program(copy).run({}, work());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "window started with 0 arguments\n");
}

TEST_F(ProgramUsageTest, NoArgumentsWithoutTheWindowProgramFails)
{
    const std::string copy = m_tree.path("bin/corvasel");
    fs::create_directories(m_tree.path("bin"));
    fs::copy_file(CORVASEL_PROGRAM, copy);

    const ProgramResult result = Program(copy).run({}, work());
    EXPECT_EQ(result.exitCode, 1);
    const std::string expected = (fs::canonical(m_tree.path("bin")) / "corvasel-window").string();
    EXPECT_EQ(result.err, "corvasel: cannot start " + expected + ": No such file or directory\n");
}

} // namespace
} // namespace corvasel::test
