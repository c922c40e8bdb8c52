// How build/corvasel finds and starts the window program: from its own
// file only, installed (bin/ → libexec/corvasel/) or in the build folder
// (beside it), never through PATH or the current folder. A shell script
// stands in for the window and says what it was given.

#include "ProgramFixture.h"

#include <filesystem>

namespace corvasel::test {
namespace {

namespace fs = std::filesystem;

// The script prints its own path, the number of arguments and the arguments themselves, so one
// line of output shows which copy ran and what it was handed.
const std::string StandInWindow = "#!/bin/sh\necho \"$0 started with $# arguments: $*\"\n";
// Tests compare the whole of standard error with this text, so a change of wording in the program
// has to be made here too.
const std::string WindowNotInstalled = "corvasel: the window is not installed ('sudo apt-get install corvasel-window' installs it); "
                                       "'corvasel convert FOLDER NAME' writes a page without it\n";

class ProgramLaunchTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        // The macro is used as a value, so the build has to define it as something an if can test,
        // such as 0 or 1. A skip in SetUp keeps the test's body from running at all.
        if (!CORVASEL_HAS_WINDOW)
            GTEST_SKIP() << "this build has no window, so corvasel starts none";
    }

    // A copy of the program at relative (under the fixture's folder).
    std::string copyProgramTo(const std::string& relative) const
    {
        // A real copy is needed, not a link: the program looks beside the file a link leads to, so
        // a link would take it back to the build's own folder. copy_file keeps the mode, so the
        // copy can be executed, and throws if the target exists, so a test copies to a given place
        // once.
        const std::string copy = m_tree.path(relative);
        fs::create_directories(fs::path(copy).parent_path());
        fs::copy_file(CORVASEL_PROGRAM, copy);
        return copy;
    }

    std::string standInWindowAt(const std::string& relative) const
    {
        const std::string window = m_tree.file(relative, StandInWindow);
        // The kernel starts a script only if it has an execute bit. This call replaces the mode
        // with 0700, which is enough because these tests run the program as the user who made the
        // file.
        fs::permissions(window, fs::perms::owner_all);
        return window;
    }

    // The program as a user with a display starts it.
    static Program WithDisplay(const std::string& path)
    {
        Program program(path);
        // This setting stands for the display. A plain Program(path) without it plays the user who
        // has none.
        program.setEnvironment("QT_QPA_PLATFORM=offscreen");
        return program;
    }

    // The program hands on the resolved path of the window, so the expected path is resolved as
    // well, in case the temporary folder is itself reached through a symlink. The file has to
    // exist by then, or fs::canonical throws.
    std::string canonical(const std::string& relative) const { return fs::canonical(m_tree.path(relative)).string(); }
};

TEST_F(ProgramLaunchTest, InTheBuildFolderStartsTheWindowBesideIt)
{
    const std::string program = copyProgramTo("build/corvasel");
    standInWindowAt("build/corvasel-window");

    const ProgramResult result = WithDisplay(program).run({}, work());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // With no arguments "$*" is empty, which leaves the blank after the colon at the end of the
    // line. The whole output is compared, so an extra line from the program would fail the test
    // too.
    EXPECT_EQ(result.out, canonical("build/corvasel-window") + " started with 0 arguments: \n");
}

TEST_F(ProgramLaunchTest, InstalledStartsTheWindowInLibexecRatherThanOneBesideIt)
{
    const std::string program = copyProgramTo("usr/" CORVASEL_INSTALLED_PROGRAM);
    standInWindowAt("usr/" CORVASEL_INSTALLED_WINDOW);
    standInWindowAt("usr/" CORVASEL_INSTALLED_PROGRAM "-window");

    const ProgramResult result = WithDisplay(program).run({}, work());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, canonical("usr/" CORVASEL_INSTALLED_WINDOW) + " started with 0 arguments: \n");
}

TEST_F(ProgramLaunchTest, StartedThroughALinkFindsTheWindowBesideTheProgramItself)
{
    const std::string program = copyProgramTo("build/corvasel");
    standInWindowAt("build/corvasel-window");
    fs::create_directories(m_tree.path("links"));
    // No window lies in links/, so a search beside the link would find nothing.
    fs::create_symlink(program, m_tree.path("links/corvasel"));

    const ProgramResult result = WithDisplay(m_tree.path("links/corvasel")).run({}, work());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, canonical("build/corvasel-window") + " started with 0 arguments: \n");
}

TEST_F(ProgramLaunchTest, FolderIsHandedOverAsAnAbsolutePath)
{
    const std::string program = copyProgramTo("build/corvasel");
    standInWindowAt("build/corvasel-window");
    // A bare "convert" is the name of the subcommand, so a folder of that name is given as
    // "./convert".
    m_tree.folder("work/convert");
    m_tree.folder("work/a folder");

    // Relative forms are joined to the working folder and ".." is resolved, while a trailing slash
    // stays: "../tree/" from work becomes tree() + "/". For "a folder" the count of 1 in the
    // output shows that the blank did not split the name.
    for (const auto& [given, handed] : std::vector<std::pair<std::string, std::string>>{
             {"./convert", work() + "/convert"},
             {"a folder", work() + "/a folder"},
             {tree(), tree()},
             {"../tree/", tree() + "/"},
         }) {
        const ProgramResult result = WithDisplay(program).run({given}, work());
        EXPECT_EQ(result.exitCode, 0) << given << ": " << result.err;
        EXPECT_EQ(result.out, canonical("build/corvasel-window") + " started with 1 arguments: " + handed + "\n") << given;
    }
}

TEST_F(ProgramLaunchTest, NeverStartsAWindowProgramFromPathOrTheCurrentFolder)
{
    const std::string program = copyProgramTo("usr/" CORVASEL_INSTALLED_PROGRAM);
    standInWindowAt("work/corvasel-window");
    standInWindowAt("path/corvasel-window");
    // The installed layout is repeated under the current folder, to catch a libexec path that is
    // taken from there and not from the program's file.
    standInWindowAt("work/libexec/corvasel/corvasel-window");

    Program withPath = WithDisplay(program);
    // The decoy's folder comes first in PATH, so a lookup by name would find it before anything in
    // the system's folders.
    withPath.setEnvironment("PATH=" + m_tree.path("path") + ":/usr/bin:/bin");
    const ProgramResult result = withPath.run({}, work());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, WindowNotInstalled);
}

// The command line's package without the window's: one line that says so,
// how to get it and what works without it; no display is needed to be told.
TEST_F(ProgramLaunchTest, WithoutTheWindowProgramSaysHowToInstallIt)
{
    const std::string program = copyProgramTo("usr/" CORVASEL_INSTALLED_PROGRAM);
    m_tree.folder("work/photos");
    // Four runs, with and without a display and with and without a folder, have to end in the same
    // line and exit status.
    for (const bool display : {true, false}) {
        for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, std::vector<std::string>{"photos"}}) {
            const ProgramResult result = (display ? WithDisplay(program) : Program(program)).run(arguments, work());
            EXPECT_EQ(result.exitCode, 1) << display;
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, WindowNotInstalled) << display;
        }
    }
    // Once the window's program is there, it is started.
    standInWindowAt("usr/" CORVASEL_INSTALLED_WINDOW);
    // The program and its arguments are those of an earlier run, so the missing window alone was
    // the reason for refusing.
    const ProgramResult started = WithDisplay(program).run({"photos"}, work());
    EXPECT_EQ(started.exitCode, 0) << started.err;
}

// Where /proc is not mounted, the path the program was started by tells
// where it lies.
TEST_F(ProgramLaunchTest, WithoutProcFindsItselfByThePathItWasStartedBy)
{
    const std::string program = copyProgramTo("build/corvasel");
    standInWindowAt("build/corvasel-window");

    Program withoutProc = WithDisplay(program);
    // LD_PRELOAD loads the shim into the program and the next variable turns on its fault, so the
    // two are set together.
    withoutProc.setEnvironment("LD_PRELOAD=" CORVASEL_PROGRAM_FAULT_SHIM);
    withoutProc.setEnvironment("CORVASEL_PROGRAM_FAULT_NO_PROC=1");
    const ProgramResult result = withoutProc.run({}, work());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, canonical("build/corvasel-window") + " started with 0 arguments: \n");

    // Started by a relative path, which is taken from the folder it was started in.
    Program relative("build/corvasel");
    relative.setEnvironment("QT_QPA_PLATFORM=offscreen");
    relative.setEnvironment("LD_PRELOAD=" CORVASEL_PROGRAM_FAULT_SHIM);
    relative.setEnvironment("CORVASEL_PROGRAM_FAULT_NO_PROC=1");
    // "build/corvasel" leads to the program only from the fixture's root, so this run starts there
    // and not in work(). The expected path is still absolute.
    const ProgramResult fromAbove = relative.run({}, m_tree.root());
    EXPECT_EQ(fromAbove.exitCode, 0) << fromAbove.err;
    EXPECT_EQ(fromAbove.out, canonical("build/corvasel-window") + " started with 0 arguments: \n");
}

TEST_F(ProgramLaunchTest, WithNeitherProcNorItsStartingPathRefusesToGuess)
{
    const std::string program = copyProgramTo("build/corvasel");
    standInWindowAt("build/corvasel-window");
    // A window lies beside the program and another in the current folder, so a guess at either
    // place would start one and show in the output.
    standInWindowAt("work/corvasel-window");

    Program blind = WithDisplay(program);
    blind.setEnvironment("LD_PRELOAD=" CORVASEL_PROGRAM_FAULT_SHIM);
    blind.setEnvironment("CORVASEL_PROGRAM_FAULT_NO_PROC=1");
    blind.setEnvironment("CORVASEL_PROGRAM_FAULT_NO_EXECFN=1");
    const ProgramResult result = blind.run({}, work());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    // The text differs from WindowNotInstalled on purpose of the case: a window is present here,
    // and installing one would not help.
    EXPECT_EQ(result.err, "corvasel: cannot find its own program file, so cannot find the window program beside it\n");
}

} // namespace
} // namespace corvasel::test
