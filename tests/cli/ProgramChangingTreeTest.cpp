// build/corvasel over a tree that changes while it is walked, changed by the
// walk fault shim: a folder swapped for a link or a mount, deleted, or refused
// is left out with one warning line on standard error, and the run succeeds.
#include "ProgramFixture.h"
#include "support/DeepFolders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace corvasel::test {
namespace {

namespace fs = std::filesystem;

// First line on standard error when a conversion fails. It speaks of a path that cannot be
// written, yet is expected for a source folder that cannot be opened as well.
const char* const FailureText = "此路徑無法寫入!!\n";
// Has to be the user that setpriv finds under the name nobody, since tree/b is given to this
// number and then locked by that user.
constexpr uid_t Nobody = 65534;

std::string Warning(const std::string& path, const std::string& reason) { return "corvasel: warning: skipped folder " + path + ": " + reason + "\n"; }
// The summary after the count, for one folder left out.
std::string LeftOutLine(const std::string& path) { return "corvasel: left out: 1 folder that could not be opened: " + path + "\n"; }

// Who runs the program and where: as the test itself, without root's rights, or where the shim can
// mount something without touching the rest of the system.
enum class Runs { Here, AsOrdinaryUser, InMountNamespace };

// The paths start as the build's own; copyBinariesForEveryone() points them at copies, and
// convertWith() uses whichever stand here.
struct Binaries {
    std::string program = CORVASEL_PROGRAM;
    std::string shim = CORVASEL_WALK_FAULT_SHIM;
};

// The command that runs the program with the shim, as an ordinary user or in
// a mount namespace of its own when asked.
std::vector<std::string> Command(Runs runs, const Binaries& binaries, const std::vector<std::string>& shimSettings)
{
    // These are arguments for env, which takes the leading NAME=VALUE words as variables and looks
    // the next word up in PATH. The variables are set before setpriv or unshare starts, so the
    // program inherits them through either.
    std::vector<std::string> line{"LD_PRELOAD=" + binaries.shim, AsanOptionsBesideAShim()};
    line.insert(line.end(), shimSettings.begin(), shimSettings.end());
    // A test that is not root is an ordinary user already and needs no setpriv.
    if (runs == Runs::AsOrdinaryUser && ::geteuid() == 0)
        line.insert(line.end(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    // Mounting needs root's rights, which an ordinary user gets only in a user namespace that maps
    // it to root. Private propagation keeps the shim's mounts from showing outside. Without root
    // the line becomes: unshare --map-root-user --mount --propagation private PROGRAM.
    if (runs == Runs::InMountNamespace) {
        line.push_back("unshare");
        if (::geteuid() != 0)
            line.push_back("--map-root-user");
        line.insert(line.end(), {"--mount", "--propagation", "private"});
    }
    line.push_back(binaries.program);
    return line;
}

// Runs go through env instead of the program directly, so that one argument list can carry the
// shim's variables, the wrapper and the program.
class ProgramChangingTreeTest : public ProgramFixture {
protected:
    ProgramChangingTreeTest()
        : m_env("/usr/bin/env")
    {
    }

    // tree/a/a.txt, tree/b/inside.txt, tree/t.txt; outside/secret.txt beside it.
    void makeTreeWithOutside() const
    {
        // a triggers the change and b suffers it; t.txt shows that the walk finishes the top
        // folder, and secret.txt would show up if it strayed through a link or mount.
        m_tree.file("tree/a/a.txt", "a");
        m_tree.file("tree/b/inside.txt", "inside");
        m_tree.file("tree/t.txt", "t");
        m_tree.file("outside/secret.txt", "secret");
    }

    // Copies of the program and the shim that an ordinary user may run
    // wherever the build folder lies.
    void copyBinariesForEveryone()
    {
        const std::string folder = m_tree.folder("bin");
        // The loop works on pointers to the members, so each path is replaced by that of its copy.
        // copy_file throws when the target exists, which limits this to one call per test.
        for (std::string* binary : {&m_binaries.program, &m_binaries.shim}) {
            const std::string copy = folder + "/" + fs::path(*binary).filename().string();
            fs::copy_file(*binary, copy);
            // The shim has to be readable for the loader to map it, the program executable; the
            // copies would otherwise keep whatever rights the build gave them.
            fs::permissions(copy,
                            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
            *binary = copy;
        }
    }

    ProgramResult convertWith(Runs runs, const std::vector<std::string>& shimSettings, const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> line = Command(runs, m_binaries, shimSettings);
        line.push_back("convert");
        line.insert(line.end(), arguments.begin(), arguments.end());
        // The run starts in work(), so a relative "out/page" ends up at work/out/page.html, where
        // expectOnlyAAndT() reads it.
        return m_env.run(line, work());
    }

    // Whether the page lists a.txt and t.txt only, with no trace of b or outside.
    void expectOnlyAAndT() const
    {
        const std::string page = ReadFile(m_tree.path("work/out/page.html"));
        EXPECT_EQ(ListedNames(page), (std::vector<std::string>{"a.txt", "t.txt"}));
        EXPECT_EQ(page.find("secret.txt"), std::string::npos);
        EXPECT_EQ(page.find("inside.txt"), std::string::npos);
        EXPECT_EQ(page.find("{b}"), std::string::npos);
    }

    Program m_env;
    Binaries m_binaries;
};

// One way for b to change or be refused, with the reason the warning must then give. PrintTo makes
// a failure show the title instead of the struct's bytes.
struct ChangeCase {
    const char* title;
    Runs runs;
    std::string action; // CORVASEL_SHIM_ACTION; "@OUTSIDE@" stands for the outside folder
    std::string refuse; // CORVASEL_SHIM_REFUSE
    std::string reason;

    friend void PrintTo(const ChangeCase& value, std::ostream* out) { *out << value.title; }
};

class ProgramChangedAfterListingTest : public ProgramChangingTreeTest, public testing::WithParamInterface<ChangeCase> {};

// b changes when the walk starts to list a, its sibling: after b was listed,
// before it is opened.
TEST_P(ProgramChangedAfterListingTest, FolderIsLeftOutWithAWarningAndTheRunSucceeds)
{
    const ChangeCase& change = GetParam();
    makeTreeWithOutside();
    if (change.runs == Runs::AsOrdinaryUser) {
        copyBinariesForEveryone();
        // An ordinary user must pass through the test's top folder, list the tree and write below
        // work. tree/b is left out, since its rights are what the shim takes away.
        for (const char* folder : {"", "tree", "tree/a", "work"})
            ASSERT_EQ(::chmod(m_tree.path(folder).c_str(), 0777), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(m_tree.path("tree/b").c_str(), Nobody, Nobody), 0); // so that nobody may lock it
        }
    }
    if (change.runs == Runs::InMountNamespace) {
        // Containers and some kernels forbid new namespaces, so a harmless "true" is tried first
        // and the case skipped if that fails. As root the list names --mount twice, which means
        // the same as once.
        const ProgramResult probe = m_env.run({"unshare", ::geteuid() == 0 ? "--mount" : "--map-root-user", "--mount", "true"}, work());
        if (probe.exitCode != 0)
            GTEST_SKIP() << "no mount namespace can be made here: " << probe.err;
    }
    std::string action = change.action;
    // 9 is the length of "@OUTSIDE@". The folder's path is known only at run time, so
    // "link:@OUTSIDE@" becomes "link:" and that path here, not in the table.
    if (const auto at = action.find("@OUTSIDE@"); at != std::string::npos)
        action.replace(at, 9, m_tree.path("outside"));

    const ProgramResult result = convertWith(change.runs,
                                             {"CORVASEL_SHIM_TRIGGER=" + tree() + "/a", "CORVASEL_SHIM_VICTIM=" + tree() + "/b",
                                              "CORVASEL_SHIM_ACTION=" + action, "CORVASEL_SHIM_REFUSE=" + change.refuse},
                                             {tree(), "out/page"});

    // The count is 2 because a.txt and t.txt remain of the three files. Standard error is compared
    // whole, so a second warning or a message from the shim would fail the case too.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, CountAndPage(2, "out/page.html"));
    EXPECT_EQ(result.err, Warning(tree() + "/b", change.reason) + LeftOutLine(tree() + "/b"));
    expectOnlyAAndT();
}

// The link, the deletion and the refusals each have a reason of their own. A mount leaves a real
// folder at the path, so opening it succeeds and the change must be noticed by comparing it with
// what was listed. The locked folder needs an ordinary user, because mode bits do not stop root.
INSTANTIATE_TEST_SUITE_P(Changes, ProgramChangedAfterListingTest,
                         testing::Values(ChangeCase{"ReplacedByALinkToAnOutsideFolder", Runs::Here, "link:@OUTSIDE@", "",
                                                    "replaced by a link after it was listed"},
                                         ChangeCase{"Deleted", Runs::Here, "remove", "", "No such file or directory"},
                                         // What root meets in /proc/1/fdinfo, for instance.
                                         ChangeCase{"RefusedByTheKernel", Runs::Here, "", "b", "Permission denied"},
                                         ChangeCase{"LockedForAnOrdinaryUser", Runs::AsOrdinaryUser, "chmod", "", "Permission denied"},
                                         ChangeCase{"CoveredByATmpfsMount", Runs::InMountNamespace, "tmpfs", "",
                                                    "replaced by another folder or a mount after it was listed"},
                                         ChangeCase{"CoveredByABindMount", Runs::InMountNamespace, "bind:@OUTSIDE@", "",
                                                    "replaced by another folder or a mount after it was listed"}),
                         [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.title); });

// The warning names the folder with its control characters made harmless,
// also when quiet, and after the progress line in a terminal.
TEST_F(ProgramChangingTreeTest, WarningLineEscapesTheNameInEveryOutputMode)
{
    m_tree.file("tree/a/a.txt");
    m_tree.file("tree/t.txt");
    const std::string hostile = tree() + "/b\x1b]0;owned\a\n";
    const std::string summary = LeftOutLine(tree() + "/b?]0;owned??");
    const std::string expected = Warning(tree() + "/b?]0;owned??", "No such file or directory") + summary;
    const std::vector<std::string> shim{"CORVASEL_SHIM_TRIGGER=" + tree() + "/a", "CORVASEL_SHIM_VICTIM=" + hostile, "CORVASEL_SHIM_ACTION=remove"};

    // "--" merely ends the options, so it stands for a run that is not quiet while the argument
    // list keeps its shape. The folder is made anew each round because the shim has removed it.
    for (const char* quiet : {"-q", "--"}) {
        m_tree.file("tree/b\x1b]0;owned\a\n/inside.txt");
        const ProgramResult result = convertWith(Runs::Here, shim, {quiet, tree(), "out/page"});
        EXPECT_EQ(result.exitCode, 0) << quiet;
        EXPECT_EQ(result.err, expected) << quiet;
        EXPECT_EQ(result.out, quiet == std::string("-q") ? "" : CountAndPage(2, "out/page.html")) << quiet;
    }

    m_tree.file("tree/b\x1b]0;owned\a\n/inside.txt");
    std::vector<std::string> line = Command(Runs::Here, m_binaries, shim);
    line.insert(line.end(), {"convert", tree(), "out/page"});
    const ProgramResult shown = m_env.runInTerminal(line, work(), 80);
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.out, CountAndPage(2, "out/page.html"));
    // The terminal turns each line end into CR LF.
    std::string warning = expected;
    // The first line's end is found with the summary's original length, so this insertion precedes
    // the other. For "ab\ncd\n" with a summary of 3 characters, 6 - 3 - 1 = 2 is the first line
    // feed; the text then has 7 characters and the last one is at 6.
    warning.insert(warning.size() - summary.size() - 1, "\r");
    warning.insert(warning.size() - 1, "\r");
    // The carriage return and ESC [K wipe the progress line before the warning. What the progress
    // showed earlier is left open, hence ends_with.
    ASSERT_TRUE(shown.err.ends_with("\r\x1b[K" + warning)) << shown.err;
    EXPECT_EQ(shown.err.find('\x07'), std::string::npos);
}

TEST_F(ProgramChangingTreeTest, PathOf6000BytesIsConverted)
{
    // Linux takes at most 4096 bytes of path in one call (PATH_MAX), so the bottom folder cannot
    // be opened by its full path.
    const std::string deepest = MakeDeepFolders(tree(), 6000, {"bottom.txt"});
    m_tree.file("tree/a.txt");
    const ProgramResult result = run({"convert", "-r", tree(), "out/page"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, CountAndPage(2, "out/page.html"));
    const std::vector<std::string> statements = DocumentStatements(ReadFile(m_tree.path("work/out/page.html")));
    ASSERT_EQ(statements.size(), 2u);
    // Cutting off the tree's path and its slash leaves the path as seen from the tree. The closing
    // quote and brackets make sure it was not cut short at the end.
    EXPECT_NE(statements[0].find(deepest.substr(tree().size() + 1) + "/bottom.txt\"))"), std::string::npos);
}

TEST_F(ProgramChangingTreeTest, TopFolderOf6000BytesIsConverted)
{
    // Here the long path is the operand itself, so the very first folder is beyond what one call
    // accepts. The page's name is absolute, and the count line must repeat it that way.
    const std::string deepest = MakeDeepFolders(tree(), 6000, {"bottom.txt"});
    const ProgramResult result = run({"convert", deepest, m_tree.path("work/out/page")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, CountAndPage(1, m_tree.path("work/out/page.html")));
    const std::vector<std::string> statements = DocumentStatements(ReadFile(m_tree.path("work/out/page.html")));
    ASSERT_EQ(statements.size(), 1u);
    EXPECT_NE(statements[0].find("\"" + deepest + "/bottom.txt\""), std::string::npos);
}

TEST_F(ProgramChangingTreeTest, TopFolderThatIsRefusedStillFails)
{
    makeTreeWithOutside();
    // A refused folder below the top costs a warning, but without the top there is nothing to
    // convert: status 1, no page, and -q does not hide the message.
    const ProgramResult result = convertWith(Runs::Here, {"CORVASEL_SHIM_REFUSE=tree"}, {"-q", tree(), "out/page"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string(FailureText) + "corvasel: cannot open folder " + tree() + ": Permission denied\n");
    EXPECT_FALSE(Exists(m_tree.path("work/out/page.html")));
}

// Where the kernel refuses root a folder of its own, a real run over it.
TEST_F(ProgramChangingTreeTest, FolderTheKernelRefusesRootIsLeftOut)
{
    DIR* folder = ::opendir("/proc/1/fdinfo");
    // Saved at once, since closedir may change errno. The value means something only when opendir
    // failed, which the condition below checks as well.
    const int error = errno;
    if (folder)
        ::closedir(folder);
    if (::geteuid() != 0 || folder || error != EACCES)
        GTEST_SKIP() << "the kernel lets this process read /proc/1/fdinfo, or it is no root";
    const ProgramResult result = run({"convert", "-q", "--read-only", "-d", "2", "-p", "status", "/proc/1", "out/page"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Other folders of /proc/1 may be refused too and its contents vary, so the test searches for
    // the one warning and the one name instead of comparing everything.
    EXPECT_NE(result.err.find(Warning("/proc/1/fdinfo", "Permission denied")), std::string::npos) << result.err;
    const std::vector<std::string> listed = ListedNames(ReadFile(m_tree.path("work/out/page.html")));
    EXPECT_NE(std::find(listed.begin(), listed.end(), "status"), listed.end());
}

} // namespace
} // namespace corvasel::test
