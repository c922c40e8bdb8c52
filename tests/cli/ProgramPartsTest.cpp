// The split page's folders of parts end to end: the page in place keeps its
// folder whatever dies when; the lock beside the page is the run's user's
// alone, and a run that waits for it says so and can be stopped; the parts
// are as private as their page, and so is the script that names the page's
// folder; a one-page run leaves no folder of an earlier split page behind,
// nor its script; and no run lists a folder of parts or a lock,
// its own or another page's.

#include "ProgramFixture.h"
#include "output/page/Big5.h"
#include "support/ChildProcess.h"
#if CORVASEL_BROWSER_TESTS
#include "support/NodeScript.h"
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvasel::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

const std::string PartsInfix = ".parts-";
const std::string LockName = ".index.parts.lock";
const std::string CurrentScriptName = ".index.parts-current.js";

// The folder of parts a page names in its setting; empty without one.
std::string PartsFolderOf(const std::string& page)
{
    std::istringstream lines(DecodeBig5(page));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("PARTSFOLDER = \""))
            return line.substr(15, line.size() - 18); // without "/", the closing quote and CR
    return {};
}

// The folder of parts the script beside the page names, as
// treeCurrentParts("NAME.parts-RUN/"); empty where there is no script.
std::string CurrentScriptFolderIn(const std::string& folder)
{
    const std::string script = folder + "/" + CurrentScriptName;
    if (!fs::exists(script))
        return {};
    const std::string text = DecodeBig5(ReadFile(script));
    const std::string start = "treeCurrentParts(\"";
    const std::string end = "/\")\r\n";
    EXPECT_TRUE(text.starts_with(start) && text.ends_with(end)) << text;
    if (text.size() < start.size() + end.size())
        return "(" + text + ")";
    return text.substr(start.size(), text.size() - start.size() - end.size());
}

std::vector<std::string> PartFolders(const std::string& folder, const std::string& base = "index")
{
    std::vector<std::string> found;
    for (const std::string& name : FolderEntries(folder))
        if (name.starts_with(base + PartsInfix))
            found.push_back(name);
    return found;
}

struct stat StatusOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// The calls of each kind the kill shim counted in a run that was not killed.
std::map<std::string, long> CallsCounted(const std::string& file)
{
    std::map<std::string, long> calls;
    std::ifstream in(file);
    std::string kind;
    long count = 0;
    while (in >> kind >> count)
        calls[kind] = count;
    return calls;
}

// Another process that holds a lock file until it is let go, as another
// run, or a user who means harm, would: a child that opens the file (as
// nobody where the tests run as root, when asked), takes the lock and says
// so.
class LockHolder {
public:
    LockHolder(const std::string& path, bool asNobody, int operation)
    {
        int ready[2];
        int release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = !asNobody || BecomeOrdinaryUser() ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
            const char said = fd >= 0 && ::flock(fd, operation) == 0 ? 'y' : 'n';
            if (::write(ready[1], &said, 1) != 1)
                ::_exit(2);
            char byte;
            while (::read(release[0], &byte, 1) > 0) {}
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char said = 'n';
        m_holds = ::read(ready[0], &said, 1) == 1 && said == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holds() const { return m_holds; }

    void release()
    {
        if (m_release >= 0)
            ::close(m_release);
        m_release = -1;
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holds = false;
};

// Until the program has written text to standard error, or has ended.
bool WaitForError(RunningProgram& running, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (running.errorSoFar().find(text) == std::string::npos) {
        if (running.ended() || std::chrono::steady_clock::now() > deadline)
            return false;
        ::usleep(2000);
    }
    return true;
}

class ProgramPartsTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        makeSmallTree();
        // Parts of one entry, packs of a few of them.
        m_program.setEnvironment("CORVASEL_PART_ENTRIES=1");
        m_program.setEnvironment("CORVASEL_PACK_ENTRIES=3");
    }
    std::string pageParts(const std::string& page = "index.html") const { return PartsFolderOf(ReadFile(tree() + "/" + page)); }
    std::string lock() const { return tree() + "/" + LockName; }
};

// A run killed at any step of publishing (at each call of each kind it
// makes from its first take of the lock on), then a run that fails once it
// has walked (as the disk fills), then one that ends well: after each,
// every part the page in place names is there and loads, the script beside
// the page names a folder that is there, and the last page opens every
// folder in a browser as the one page does.
TEST_F(ProgramPartsTest, RunKilledAtAnyStepOfPublishingLeavesThePageItsParts)
{
    const std::vector<std::string> options{"--split"};
    const Launch plain{{}, {"LD_PRELOAD="}};
    ASSERT_EQ(convert(options, "index", plain).exitCode, 0);
    ASSERT_EQ(convert(options, "index", plain).exitCode, 0);
    const std::string counts = m_tree.path("counts");
    const Launch counting{{}, {"LD_PRELOAD=" CORVASEL_KILL_SHIM, AsanOptionsBesideAShim(), "CORVASEL_KILL_COUNTS=" + counts}};
    ASSERT_EQ(convert(options, "index", counting).exitCode, 0);
    const std::map<std::string, long> calls = CallsCounted(counts);
    ASSERT_EQ(calls.size(), 5u) << ReadFile(counts);
    const Launch failing{{}, {"LD_PRELOAD=" CORVASEL_PROGRAM_FAULT_SHIM, AsanOptionsBesideAShim(), "CORVASEL_PROGRAM_FAULT_WRITE_OVER=4096"}};

    // The script beside the page names the page's folder once a run got
    // past its start, and else at most the folder of the page it replaced,
    // which stays: never a folder that is gone.
    std::vector<std::string> pages;
    const auto keepWhatIsLeft = [&](const std::string& after, const std::string& replaced) {
        const std::string parts = pageParts();
        EXPECT_TRUE(!parts.empty() && fs::is_directory(tree() + "/" + parts)) << after << ": the page's folder " << parts;
        const std::string named = CurrentScriptFolderIn(tree());
        EXPECT_TRUE(named == parts || (!replaced.empty() && named == replaced)) << after << ": the script names " << named << ", the page " << parts;
        EXPECT_TRUE(!named.empty() && fs::is_directory(tree() + "/" + named)) << after << ": the script's folder " << named;
        const std::string copy = m_tree.folder("left/" + std::to_string(pages.size()));
        for (const std::string& name : FolderEntries(tree()))
            if (name == "index.html" || name == CurrentScriptName || name.starts_with("index" + PartsInfix))
                fs::copy(tree() + "/" + name, copy + "/" + name, fs::copy_options::recursive);
        pages.push_back(copy + "/index.html");
    };
    long killed = 0;
    for (const auto& [kind, made] : calls) {
        EXPECT_GT(made, 0) << kind;
        for (long call = 1; call <= made; ++call) {
            const std::string at = kind + ":" + std::to_string(call);
            Launch killing = counting;
            killing.environment.push_back("CORVASEL_KILL_AT=" + at);
            const std::string before = pageParts();
            const ProgramResult result = convert(options, "index", killing);
            EXPECT_TRUE(result.signal == SIGKILL || result.exitCode == 0) << at << ": " << result.exitCode << " " << result.err;
            killed += result.signal == SIGKILL;
            keepWhatIsLeft("killed at " + at, before);
            EXPECT_EQ(convert(options, "index", failing).exitCode, 1) << at;
            keepWhatIsLeft("failed after a kill at " + at, {});
            EXPECT_EQ(convert(options, "index", plain).exitCode, 0) << at;
            keepWhatIsLeft("ran after a kill at " + at, {});
        }
    }
    EXPECT_GT(killed, 20) << "killed at so few steps";
    EXPECT_EQ(PartFolders(tree()).size(), 2u) << "the page's folder and the one it replaced";
#if CORVASEL_BROWSER_TESTS
    EXPECT_EQ(RunNodeChecker(CORVASEL_CHECK_SPLIT_PARTS, pages), "");
    ASSERT_EQ(convert({}, work() + "/one", plain).exitCode, 0);
    EXPECT_EQ(RunNodeChecker(CORVASEL_OPEN_SPLIT_PAGE, {tree() + "/index.html", work() + "/one.html"}), "");
#endif
}

struct WaitCase {
    const char* title;
    bool asNobody; // the run and the run that holds the lock
    friend void PrintTo(const WaitCase& value, std::ostream* out) { *out << value.title; }
};

// The page goes to work/out/, which the unprivileged user may write.
class ProgramLockWaitTest : public ProgramPartsTest, public testing::WithParamInterface<WaitCase> {
protected:
    Launch launch() const
    {
        m_tree.folder("work/out");
        if (!GetParam().asNobody)
            return {};
        const Launch nobody = asUnprivilegedUser();
        if (::geteuid() == 0)
            fs::permissions(work() + "/out", fs::perms::all);
        return nobody;
    }
    std::string page() const { return work() + "/out/index.html"; }
    std::string outParts() const { return PartsFolderOf(ReadFile(page())); }
    std::string outLock() const { return work() + "/out/" + LockName; }
    std::string waitingLine() const { return "corvasel: waiting for out/" + LockName + ": another run to the same page holds it\n"; }
};

// While another run holds the lock the run waits, says once which file it
// waits for, and goes on as soon as the other lets go.
TEST_P(ProgramLockWaitTest, RunWaitsSaysSoAndGoesOnOnceTheOtherLetsGo)
{
    const Launch as = launch();
    ASSERT_EQ(convert({"--split"}, "out/index", as).exitCode, 0);
    const std::string earlier = outParts();
    LockHolder other(outLock(), GetParam().asNobody, LOCK_EX);
    ASSERT_TRUE(other.holds());
    RunningProgram running = m_program.start(convertArguments({"--split"}, "out/index"), work(), as);
    ASSERT_TRUE(WaitForError(running, waitingLine())) << running.errorSoFar();
    EXPECT_FALSE(running.ended());
    EXPECT_EQ(outParts(), earlier) << "nothing published while it waits";
    other.release();
    const ProgramResult result = running.finish();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, waitingLine()) << "said once";
    EXPECT_NE(outParts(), earlier);
}

// A stop while the run waits ends it by its signal, with the earlier page
// and its parts as they were.
TEST_P(ProgramLockWaitTest, StopWhileTheRunWaitsEndsIt)
{
    const Launch as = launch();
    ASSERT_EQ(convert({"--split"}, "out/index", as).exitCode, 0);
    const std::string earlier = ReadFile(page());
    const std::vector<std::string> folders = PartFolders(work() + "/out");
    LockHolder other(outLock(), GetParam().asNobody, LOCK_EX);
    ASSERT_TRUE(other.holds());
    RunningProgram running = m_program.start(convertArguments({"--split"}, "out/index"), work(), as);
    ASSERT_TRUE(WaitForError(running, waitingLine())) << running.errorSoFar();
    ASSERT_EQ(::kill(running.pid(), SIGTERM), 0);
    const ProgramResult result = running.finish();
    EXPECT_EQ(result.signal, SIGTERM) << result.exitCode << " " << result.err;
    EXPECT_EQ(ReadFile(page()), earlier);
    EXPECT_EQ(PartFolders(work() + "/out"), folders);
}

INSTANTIATE_TEST_SUITE_P(Users, ProgramLockWaitTest, testing::Values(WaitCase{"AsTheTestsUser", false}, WaitCase{"AsNobody", true}),
                         [](const testing::TestParamInfo<WaitCase>& info) { return info.param.title; });

// The lock of an earlier version (0644), which any user could open and
// hold: replaced, so the run never waits for it; and the new one is the
// run's user's alone, which another user cannot even open.
TEST_F(ProgramPartsTest, LockOthersMayOpenIsReplacedNotWaitedFor)
{
    ASSERT_EQ(convert({"--split"}, "index").exitCode, 0);
    ASSERT_EQ(::chmod(lock().c_str(), 0644), 0);
    ASSERT_EQ(::chmod(m_tree.root().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(tree().c_str(), 0755), 0);
    const ino_t old = StatusOf(lock()).st_ino;
    LockHolder other(lock(), true, LOCK_SH);
    ASSERT_TRUE(other.holds());
    const ProgramResult result = m_program.start(convertArguments({"--split"}, "index"), work(), Launch{}).finish(std::chrono::seconds(60));
    EXPECT_FALSE(result.killed) << "waited for a lock anyone could take";
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const struct stat status = StatusOf(lock());
    EXPECT_NE(status.st_ino, old);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    if (::geteuid() == 0) {
        LockHolder intruder(lock(), true, LOCK_SH);
        EXPECT_FALSE(intruder.holds()) << "nobody opened the new lock";
    }
}

// Where another user's lock cannot be replaced (a folder with the sticky
// bit, as /tmp), the run fails with status 1 and names it.
TEST_F(ProgramPartsTest, LockOfAnotherUserThatCannotBeReplacedFailsTheRun)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the lock to another user";
    const Launch nobody = asUnprivilegedUser();
    const std::string out = m_tree.folder("work/out");
    ASSERT_EQ(::chmod(out.c_str(), 01777), 0);
    m_tree.file("work/out/" + LockName);
    ASSERT_EQ(::chmod((out + "/" + LockName).c_str(), 0644), 0);
    const ProgramResult result = convert({"--split"}, "out/index", nobody);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "此路徑無法寫入!!\ncorvasel: cannot replace the lock out/" + LockName + " (it belongs to another user): Operation not permitted\n");
    EXPECT_FALSE(fs::exists(out + "/index.html"));
    EXPECT_TRUE(PartFolders(out).empty());
}

struct PrivacyCase {
    const char* title;
    std::optional<mode_t> page; // the earlier page's mode; none: no earlier page
    bool givenToNobody;         // and owner, where the tests run as root
    const char* umask;
    mode_t folder;
    mode_t file;
    friend void PrintTo(const PrivacyCase& value, std::ostream* out) { *out << value.title; }
};

class ProgramPartsPrivacyTest : public ProgramPartsTest, public testing::WithParamInterface<PrivacyCase> {};

// The parts take the page's kept bits (the folder x where the page has r)
// and, as root, its owner and group; a new page's parts follow the umask.
TEST_P(ProgramPartsPrivacyTest, PartsAreAsPrivateAsTheirPage)
{
    const PrivacyCase& c = GetParam();
    const bool owned = c.givenToNobody && ::geteuid() == 0;
    if (c.page) {
        ASSERT_EQ(convert({"--split"}, "index").exitCode, 0);
        ASSERT_EQ(::chmod((tree() + "/index.html").c_str(), *c.page), 0);
        if (owned) {
            ASSERT_EQ(::chown((tree() + "/index.html").c_str(), Nobody, NoGroup), 0);
        }
    }
    const Launch umask{{"/bin/sh", "-c", std::string("umask ") + c.umask + " && exec \"$0\" \"$@\""}, {}};
    const ProgramResult result = convert({"--split"}, "index", umask);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string parts = tree() + "/" + pageParts();
    const struct stat folder = StatusOf(parts);
    EXPECT_EQ(folder.st_mode & 07777, c.folder);
    EXPECT_EQ(folder.st_uid, owned ? Nobody : ::geteuid());
    EXPECT_EQ(folder.st_gid, owned ? NoGroup : ::getegid());
    const std::vector<std::string> files = FolderEntries(parts);
    ASSERT_GT(files.size(), 2u);
    for (const std::string& name : files) {
        const struct stat file = StatusOf(parts + "/" + name);
        EXPECT_EQ(file.st_mode & 07777, c.file) << name;
        EXPECT_EQ(file.st_uid, owned ? Nobody : ::geteuid()) << name;
    }
    const struct stat script = StatusOf(tree() + "/" + CurrentScriptName);
    EXPECT_EQ(script.st_mode & 07777, c.file) << "the script, which tells the folder's name";
    EXPECT_EQ(script.st_uid, owned ? Nobody : ::geteuid());
    ASSERT_EQ(convert({"--split"}, "index").exitCode, 0);
    ASSERT_EQ(convert({"--split"}, "index").exitCode, 0);
    EXPECT_FALSE(fs::exists(parts)) << "removed by a later run";
}

INSTANTIATE_TEST_SUITE_P(Pages, ProgramPartsPrivacyTest,
                         testing::Values(PrivacyCase{"PagePrivate", 0600, false, "022", 0700, 0600},
                                         PrivacyCase{"PageForItsGroup", 0640, true, "077", 0750, 0640},
                                         PrivacyCase{"PageForAll", 0644, true, "077", 0755, 0644},
                                         PrivacyCase{"NewPageUnderAStrictUmask", std::nullopt, false, "077", 0700, 0600},
                                         PrivacyCase{"NewPage", std::nullopt, false, "022", 0755, 0644}),
                         [](const testing::TestParamInfo<PrivacyCase>& info) { return info.param.title; });

// One-page runs to a name that had split pages: the first removes their
// folders but the replaced page's, the next that one and the lock.
TEST_F(ProgramPartsTest, OnePageRunsLeaveNoFolderOfEarlierSplitPages)
{
    ASSERT_EQ(convert({"--split"}, "index").exitCode, 0);
    ASSERT_EQ(convert({"--split"}, "index").exitCode, 0);
    const std::string last = pageParts();
    ASSERT_EQ(PartFolders(tree()).size(), 2u);
    const ProgramResult first = convert({}, "index");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(PartFolders(tree()), std::vector<std::string>{last}) << "readers of the replaced page still open its folders";
    EXPECT_TRUE(pageParts().empty());
    EXPECT_FALSE(fs::exists(tree() + "/" + CurrentScriptName)) << "the page in place has no parts";
    ASSERT_EQ(convert({}, "index").exitCode, 0);
    EXPECT_TRUE(PartFolders(tree()).empty());
    EXPECT_FALSE(fs::exists(lock()));
    ASSERT_EQ(convert({"--split"}, "index").exitCode, 0) << "a split run after them";
    EXPECT_EQ(PartFolders(tree()).size(), 1u);
}

struct StuckCase {
    const char* title;
    std::vector<std::string> options;
    friend void PrintTo(const StuckCase& value, std::ostream* out) { *out << value.title; }
};

class ProgramStuckFolderTest : public ProgramPartsTest, public testing::WithParamInterface<StuckCase> {};

// A folder of parts that cannot be removed (something in it is no file)
// stays, with one warning line, and the run succeeds.
TEST_P(ProgramStuckFolderTest, FolderThatCannotBeRemovedGetsOneWarningLine)
{
    ASSERT_EQ(convert({"--split"}, "index").exitCode, 0);
    const std::string stuck = tree() + "/index.parts-20200101000000-0123abcd";
    m_tree.folder("tree/index.parts-20200101000000-0123abcd/inner");
    const ProgramResult result = convert(GetParam().options, "index");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "corvasel: warning: the folder of parts " + stuck + " could not be removed: Directory not empty\n");
    EXPECT_TRUE(fs::exists(stuck + "/inner"));
}

INSTANTIATE_TEST_SUITE_P(Runs, ProgramStuckFolderTest, testing::Values(StuckCase{"OnePage", {}}, StuckCase{"Split", {"--split"}}),
                         [](const testing::TestParamInfo<StuckCase>& info) { return info.param.title; });

struct ListingCase {
    const char* title;
    std::vector<std::string> options;
    friend void PrintTo(const ListingCase& value, std::ostream* out) { *out << value.title; }
};

class ProgramPartsListingTest : public ProgramPartsTest, public testing::WithParamInterface<ListingCase> {};

// Another page's folder of parts, its lock and its script in the tree, and
// this page's own, are never listed; a folder merely named like one is.
TEST_P(ProgramPartsListingTest, NoFolderOfPartsNorLockIsListed)
{
    m_tree.file("second/other.txt", "other");
    ASSERT_EQ(m_program.run({"convert", "--split", m_tree.path("second"), tree() + "/sub/idx"}, work()).exitCode, 0);
    ASSERT_EQ(m_program.run({"convert", "--split", m_tree.path("second"), tree() + "/sub/idx"}, work()).exitCode, 0);
    ASSERT_EQ(PartFolders(tree() + "/sub", "idx").size(), 2u);
    const std::string decoy = "decoy.parts-20200101000000-0123abcd";
    m_tree.file("tree/" + decoy + "/kept.txt", "an ordinary folder");
    std::vector<std::string> options = GetParam().options;
    options.push_back("--hidden");
    ASSERT_EQ(convert(options, "index").exitCode, 0);
    ASSERT_EQ(convert(options, "index").exitCode, 0) << "beside its own folders of parts too";
    // The statements, the page's and its parts', without the setting that names its folder.
    std::string listed = DecodeBig5(ReadFile(tree() + "/index.html"));
    const std::size_t setting = listed.find("PARTSFOLDER = ");
    if (setting != std::string::npos)
        listed.erase(setting, listed.find('\n', setting) - setting);
    for (const std::string& parts : PartFolders(tree()))
        for (const std::string& part : FolderEntries(tree() + "/" + parts))
            listed += DecodeBig5(ReadFile(tree() + "/" + parts + "/" + part));
    // The scripts that name the current folders are ".index.parts-…" and
    // ".idx.parts-…": the page's own script names only their ending.
    for (const char* name : {"index.parts-", "idx.parts-", ".parts.lock"})
        EXPECT_EQ(listed.find(name), std::string::npos) << name << " is listed";
    for (const std::string& name : {decoy, std::string("kept.txt"), std::string("idx.html")})
        EXPECT_NE(listed.find(name), std::string::npos) << name << " is not listed";
}

INSTANTIATE_TEST_SUITE_P(Runs, ProgramPartsListingTest,
                         testing::Values(ListingCase{"OnePage", {}}, ListingCase{"OnePageOmittingOutputs", {"--omit-output"}},
                                         ListingCase{"Split", {"--split"}}, ListingCase{"SplitOmittingOutputs", {"--split", "--omit-output"}}),
                         [](const testing::TestParamInfo<ListingCase>& info) { return info.param.title; });

} // namespace
} // namespace corvasel::test
