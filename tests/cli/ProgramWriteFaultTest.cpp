// build/corvasel against a hostile or changing output folder: whatever stands
// at an output name is replaced and never followed, runs that overlap on one
// name both succeed, signals before and after the page is in place, and file
// systems without unnamed files or without /proc. Faults that a real system
// shows only now and then come from a preloaded shim (FaultShim.cpp).

#include "ProgramFixture.h"
#include "support/JsonCheck.h"
#include "output/page/BmpWriter.h"
#include "output/page/Glyphs.h"

#include <ostream>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace corvasel::test {
namespace {

namespace fs = std::filesystem;

// The first line on standard error when the page cannot be written; the cause follows on a line of
// its own, after "corvasel: ".
const char* const FailureText = "此路徑無法寫入!!\n";
// The very last bytes of a page, so a page cut short anywhere fails the check for them.
const char* const PageEnd = "</html>\r\n\r\n";

// Uses lstat, so a symbolic link is described itself and not its target; a link left at an output
// name therefore cannot pass for a regular file. On failure the test is marked failed and a zeroed
// status comes back, so the caller goes on.
struct stat LinkStatus(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        ADD_FAILURE() << "cannot lstat " << path;
    return status;
}

mode_t DefaultMode()
{
    // The mask can be read only by setting it, so it is set to 0 and put back at once. The mask
    // belongs to the whole process: no other thread may create files between the two calls. With a
    // mask of 022 the result is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool IsCompletePage(const std::string& bytes) { return bytes.starts_with("<html>") && bytes.ends_with(PageEnd); }

// The bytes a glyph file must hold.
std::string GlyphBytes(const std::string& name)
{
    // The expected bytes are encoded anew from the glyph's picture and not read from a file that
    // some run wrote.
    for (const Glyph& glyph : GlyphFiles())
        if (glyph.fileName == name)
            return EncodeBmp(glyph.picture);
    ADD_FAILURE() << "no glyph " << name;
    return {};
}

bool WaitUntilExists(const std::string& path)
{
    // At most 6000 waits of 10 ms, about a minute. The check after the loop also sees a file that
    // appears during the last wait.
    for (int i = 0; i < 6000 && !Exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Exists(path);
}

class ProgramWriteFaultTest : public ProgramFixture {
protected:
    // The output folder exists before the run, so that a test can put something at an output name
    // first.
    ProgramWriteFaultTest() { m_tree.folder("work/out"); }

    std::string out() const { return m_tree.path("work/out"); }
    // The file through which shim and test meet: a test waits until it appears to know that the
    // run has reached its fault, and removing it lets a held run go on.
    std::string mark() const { return m_tree.path("mark"); }

    // The shim preloaded with one fault.
    Launch withFault(const std::string& fault, Launch launch = {}) const
    {
        // The entries are added to the launch passed in, so a wrapper or environment it already
        // has, such as the one for an unprivileged user, stays in force.
        launch.environment.push_back("LD_PRELOAD=" CORVASEL_FAULT_SHIM);
        launch.environment.push_back("CORVASEL_FAULT=" + fault);
        launch.environment.push_back("CORVASEL_FAULT_MARK=" + mark());
        launch.environment.push_back(AsanOptionsBesideAShim());
        return launch;
    }

    // Returns while the program is still running, so that the test can signal it, start another
    // run beside it or limit its time; finish() then collects the result.
    RunningProgram start(const std::vector<std::string>& options, const std::string& name, const Launch& launch) const
    {
        return m_program.start(convertArguments(options, name), work(), launch);
    }
};

// ---------------------------------------------------------------------------
// Whatever stands at each of the nine output names.

enum class Occupant { Symlink, DanglingSymlink, Fifo, HardLink, Folder };

const char* OccupantName(Occupant occupant)
{
    switch (occupant) {
    case Occupant::Symlink: return "Symlink";
    case Occupant::DanglingSymlink: return "DanglingSymlink";
    case Occupant::Fifo: return "Fifo";
    case Occupant::HardLink: return "HardLink";
    case Occupant::Folder: return "Folder";
    }
    // Reached only for a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new occupant is not handled.
    return "?";
}

std::vector<std::string> OutputNames()
{
    std::vector<std::string> names{"page.html"};
    names.insert(names.end(), GlyphFileNames.begin(), GlyphFileNames.end());
    return names;
}

class OccupiedNameTest : public ProgramWriteFaultTest, public testing::WithParamInterface<std::tuple<Occupant, std::string>> {
protected:
    // Stands beside out/, not in it, so it does not show in the listings of the output folder.
    std::string victim() const { return m_tree.path("work/victim.txt"); }

    // Must return void, because the ASSERT macros leave the function they stand in with a plain
    // return.
    void occupy(Occupant occupant, const std::string& at) const
    {
        switch (occupant) {
        // A link's target counts from the folder that holds the link: from work/out/ this leads to
        // work/victim.txt.
        case Occupant::Symlink: ASSERT_EQ(::symlink("../victim.txt", at.c_str()), 0); break;
        // A program that creates its file through this link would make out/nothing-here, which the
        // test looks for at the end.
        case Occupant::DanglingSymlink: ASSERT_EQ(::symlink("nothing-here", at.c_str()), 0); break;
        // Opening a fifo for writing blocks until somebody reads from it, so a run that opens this
        // name would hang; the test's time limit turns that into a failure.
        case Occupant::Fifo: ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); break;
        // The name and the victim are one file here, with one content and one mode, so writing
        // into the name in place would change the victim.
        case Occupant::HardLink: ASSERT_EQ(::link(victim().c_str(), at.c_str()), 0); break;
        // The folder is not empty, so the test can also see that its content survives. m_tree.file
        // takes a path below the root: root/work/out/page.html becomes work/out/page.html/inside.
        case Occupant::Folder: m_tree.file(fs::path(at).lexically_relative(m_tree.root()).string() + "/inside", "kept"); break;
        }
    }
};

TEST_P(OccupiedNameTest, IsReplacedNeverFollowedOrAFolderFailsTheRun)
{
    const auto& [occupant, name] = GetParam();
    makeSmallTree();
    m_tree.file("work/victim.txt", "victim");
    // A mode that differs from the default under a usual mask (0644 with 022), so a changed mode
    // of the victim shows as well as changed bytes.
    ASSERT_EQ(::chmod(victim().c_str(), 0640), 0);
    const std::string at = out() + "/" + name;
    occupy(occupant, at);

    const ProgramResult result = start({}, "out/page", {}).finish(std::chrono::seconds(60));
    ASSERT_FALSE(result.killed) << "the run blocked";
    EXPECT_EQ(ReadFile(victim()), "victim");
    EXPECT_EQ(LinkStatus(victim()).st_mode & 07777, 0640u);

    if (occupant == Occupant::Folder) {
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, std::string(FailureText) + "corvasel: cannot create out/" + name + ": Is a directory\n");
        // This holds for a folder at a glyph's name too: the run must then leave neither the page
        // nor another glyph behind.
        EXPECT_EQ(FolderEntries(out()), std::vector<std::string>{name}) << "nothing else is written";
        EXPECT_EQ(ReadFile(at + "/inside"), "kept");
        return;
    }
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const struct stat status = LinkStatus(at);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // A hard link still shared with the victim would count 2.
    EXPECT_EQ(status.st_nlink, 1u);
    // An earlier regular page keeps its mode; everything else gets the default.
    const bool kept = occupant == Occupant::HardLink && name == "page.html";
    // A hard link at page.html is a regular file with the victim's 0640, so the new page takes
    // that mode. The same link at a glyph's name, or a symbolic link or fifo at page.html, ends
    // with the default mode.
    EXPECT_EQ(status.st_mode & 07777, kept ? 0640u : DefaultMode());
    if (name == "page.html")
        EXPECT_TRUE(IsCompletePage(ReadFile(at)));
    else
        EXPECT_EQ(ReadFile(at), GlyphBytes(name));
    EXPECT_FALSE(Exists(out() + "/nothing-here")) << "the dangling link was followed";
    // The exact content of the folder, so a leftover temporary file fails here as well.
    EXPECT_EQ(FolderEntries(out()), GlyphsAnd({"page.html"}));
}

INSTANTIATE_TEST_SUITE_P(Names, OccupiedNameTest,
                         testing::Combine(testing::Values(Occupant::Symlink, Occupant::DanglingSymlink, Occupant::Fifo, Occupant::HardLink,
                                                          Occupant::Folder),
                                          testing::ValuesIn(OutputNames())),
                         [](const testing::TestParamInfo<std::tuple<Occupant, std::string>>& info) {
                             // A test name may not hold a dot, so the ending is cut: a symbolic
                             // link at page.html gives "SymlinkAt_page".
                             std::string name = std::get<1>(info.param);
                             name = name.substr(0, name.find('.'));
                             return std::string(OccupantName(std::get<0>(info.param))) + "At_" + name;
                         });

// ---------------------------------------------------------------------------
// What an earlier file's permissions and owner become.

struct AttributeCase {
    const char* title;
    std::string name; // in out/
    mode_t earlierMode;
    bool ownedByNobody; // the earlier file belongs to nobody:nogroup (needs root to arrange)
    bool runAsNobody;   // the program runs unprivileged
    // Whether mode, owner and group must be as before (the page) or those of a newly made file (a
    // glyph).
    bool keepsAttributes;

    friend void PrintTo(const AttributeCase& value, std::ostream* out) { *out << value.title; }
};

class EarlierFileTest : public ProgramWriteFaultTest, public testing::WithParamInterface<AttributeCase> {};

TEST_P(EarlierFileTest, PageKeepsItsModeAndOwnerGlyphsGetTheDefault)
{
    const AttributeCase& param = GetParam();
    if (param.ownedByNobody && ::geteuid() != 0)
        GTEST_SKIP() << "only root can give the earlier file to another user";
    makeSmallTree();
    const std::string earlier = m_tree.file("work/out/" + param.name, "earlier");
    ASSERT_EQ(::chmod(earlier.c_str(), param.earlierMode), 0);
    const Launch launch = param.runAsNobody ? asUnprivilegedUser() : Launch{};
    // When root runs the tests and the program runs as nobody, the file and its folder have to be
    // handed over. Replacing a file needs write permission on the folder, not on the file, which
    // is also why the page with mode 0444 can be replaced. Without root the files already belong
    // to the user who runs the program.
    if (param.ownedByNobody || (param.runAsNobody && ::geteuid() == 0)) {
        ASSERT_EQ(::chown(earlier.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(out().c_str(), 65534, 65534), 0);
    }
    // Taken after chmod and chown, so it holds the attributes that the run finds.
    const struct stat before = LinkStatus(earlier);

    const ProgramResult result = convert({}, "out/page", launch);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const struct stat after = LinkStatus(earlier);
    // The earlier file still exists while its replacement is made, so the two cannot share an
    // inode number; an equal number would mean that the old file was written into.
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten";
    if (param.keepsAttributes) {
        EXPECT_EQ(after.st_mode & 07777, param.earlierMode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
    } else {
        EXPECT_EQ(after.st_mode & 07777, DefaultMode());
        // Compares with the test's own user, so it fits only cases where the program is not run as
        // nobody; the glyph cases in the table are of that kind.
        EXPECT_EQ(after.st_uid, ::geteuid()) << "a glyph belongs to whoever ran";
    }
}

// The three flags are ownedByNobody, runAsNobody and keepsAttributes, in that order. The odd mode
// 0604 goes with the cases of another owner, so a mode built from the default cannot match it by
// chance.
INSTANTIATE_TEST_SUITE_P(Modes, EarlierFileTest,
                         testing::Values(AttributeCase{"PrivatePageStaysPrivate", "page.html", 0600, false, false, true},
                                         AttributeCase{"GroupPageStaysWithItsGroup", "page.html", 0640, false, false, true},
                                         AttributeCase{"ReadOnlyPageIsReplacedAndStaysReadOnly", "page.html", 0444, false, false, true},
                                         AttributeCase{"RootKeepsThePagesOwnerAndGroup", "page.html", 0604, true, false, true},
                                         AttributeCase{"UnprivilegedRunKeepsTheMode", "page.html", 0600, false, true, true},
                                         AttributeCase{"GlyphGetsTheDefaultMode", "ftv2blank.bmp", 0600, false, false, false},
                                         AttributeCase{"GlyphOfAnotherOwnerGetsTheDefaultMode", "ftv2node.bmp", 0604, true, false, false}),
                         [](const testing::TestParamInfo<AttributeCase>& info) { return info.param.title; });

// ---------------------------------------------------------------------------
// Signals before and after the page is in place.

struct SignalCase {
    const char* title;
    // Handed to the shim as it stands. In the raise cases the name after "=" must be that of the
    // signal in the next field, which is the one the test expects to end the run.
    std::string fault;
    int signal;
    bool fromOutside; // sent by the test while the run is blocked
    // With an earlier page, a stopped run must leave it untouched; without one, it must leave no
    // page at all.
    bool earlierPage;
    std::vector<std::string> options;
    bool finishes; // the page was in place: success

    friend void PrintTo(const SignalCase& value, std::ostream* out) { *out << value.title; }
};

class SignalTest : public ProgramWriteFaultTest, public testing::WithParamInterface<SignalCase> {
protected:
    // Sends the signal again and again until the run ends: the first may come
    // before the run blocks, a later one then ends the blocked call.
    static ProgramResult SignalUntilEnded(RunningProgram& running, int signal)
    {
        // The steady clock does not jump when the system time is set, so the 30 seconds hold.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!running.ended() && std::chrono::steady_clock::now() < deadline) {
            ::kill(running.pid(), signal);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // If the run is still going after the deadline, this short limit ends the wait, and the
        // test then reports that the signal did not end the run.
        return running.finish(std::chrono::seconds(1));
    }
};

TEST_P(SignalTest, StopsBeforeThePageIsInPlaceAndSucceedsAfter)
{
    const SignalCase& param = GetParam();
    makeSmallTree();
    if (param.earlierPage)
        m_tree.file("work/out/page.html", "earlier page");

    RunningProgram running = start(param.options, "out/page", withFault(param.fault));
    ProgramResult result;
    if (param.fromOutside) {
        // The mark shows that the run has got as far as the fault; a signal sent sooner could
        // strike during start-up and prove nothing about the blocked call.
        ASSERT_TRUE(WaitUntilExists(mark())) << "the run never blocked";
        result = SignalUntilEnded(running, param.signal);
    } else {
        result = running.finish(std::chrono::seconds(60));
    }
    ASSERT_FALSE(result.killed) << "the run did not end on the signal";

    if (param.finishes) {
        // Once the page has its final name, the signal must not turn success into failure: status
        // 0, a complete page and the glyphs beside it.
        EXPECT_EQ(result.exitCode, 0) << "signal " << result.signal << "; " << result.err;
        // With -q there is no count to compare, so standard output is checked only without it.
        if (std::find(param.options.begin(), param.options.end(), "-q") == param.options.end()) {
            EXPECT_EQ(result.out, CountAndPage(3, "out/page.html"));
        }
        EXPECT_TRUE(IsCompletePage(ReadFile(out() + "/page.html")));
        EXPECT_EQ(FolderEntries(out()), GlyphsAnd({"page.html"}));
        return;
    }
    // The run has to die of the signal itself and not exit with a code of its own, so that whoever
    // started it can tell that it was interrupted.
    EXPECT_EQ(result.signal, param.signal) << "exit " << result.exitCode << "; " << result.err;
    EXPECT_EQ(result.out, "");
    if (param.earlierPage)
        EXPECT_EQ(ReadFile(out() + "/page.html"), "earlier page");
    else
        EXPECT_FALSE(Exists(out() + "/page.html")) << "the placeholder stays";
    // Only temporary names are ruled out here; the glyphs are left open, since how many of them
    // stand when the signal comes is not part of the rule.
    for (const std::string& entry : FolderEntries(out()))
        EXPECT_FALSE(entry.starts_with(".corvasel-")) << entry;
}

// After the fault come the signal, fromOutside, earlierPage, the options and finishes. The raise
// cases let the shim send the signal at a fixed point just before or after the rename, so the
// expected end does not depend on timing; the blocked calls need the test to send it.
INSTANTIATE_TEST_SUITE_P(
    Points, SignalTest,
    testing::Values(SignalCase{"InterruptWhileThePageIsSynced", "raise-before-page-rename=SIGINT", SIGINT, false, true, {}, false},
                    SignalCase{"TerminationWhileANewPageIsSynced", "raise-before-page-rename=SIGTERM", SIGTERM, false, false, {}, false},
                    SignalCase{"HangUpWhileThePageIsSyncedQuietly", "raise-before-page-rename=SIGHUP", SIGHUP, false, true, {"-q"}, false},
                    SignalCase{"InterruptAfterTheRename", "raise-after-page-rename=SIGINT", SIGINT, false, true, {}, true},
                    SignalCase{"TerminationAfterTheRenameOfANewPage", "raise-after-page-rename=SIGTERM", SIGTERM, false, false, {}, true},
                    SignalCase{"HangUpAfterTheRenameQuietly", "raise-after-page-rename=SIGHUP", SIGHUP, false, true, {"-q"}, true},
                    SignalCase{"InterruptEndsABlockedOpen", "block-in-open", SIGINT, true, true, {}, false},
                    SignalCase{"TerminationEndsABlockedOpen", "block-in-open", SIGTERM, true, false, {}, false},
                    SignalCase{"InterruptEndsABlockedWrite", "block-in-write", SIGINT, true, true, {}, false},
                    SignalCase{"TerminationEndsABlockedWrite", "block-in-write", SIGTERM, true, false, {}, false}),
    [](const testing::TestParamInfo<SignalCase>& info) { return info.param.title; });

// ---------------------------------------------------------------------------
// The temporary file never shows in a page that lists its own folder, on
// every way the file system and /proc allow to make it.

struct TemporaryCase {
    const char* title;
    bool asNobody;  // the program runs unprivileged
    bool noTmpfile; // the file system has no unnamed files (vfat, NFS)
    bool noFdLink;  // the kernel links no descriptor (no CAP_DAC_READ_SEARCH before Linux 6.10): through /proc
    bool noProc;    // /proc is not mounted (a chroot)

    friend void PrintTo(const TemporaryCase& value, std::ostream* out) { *out << value.title; }
};

class TemporaryFileTest : public ProgramWriteFaultTest, public testing::WithParamInterface<TemporaryCase> {
protected:
    // tree/a.txt and tree/.hidden.txt, the page to go into the tree, and the
    // launch for the case; why the case cannot be made here, or nothing.
    std::string prepare(const TemporaryCase& param, Launch& launch)
    {
        if (param.noProc) {
#if defined(__SANITIZE_ADDRESS__)
            // A returned text is the reason for the skip, so nothing of the tree has been made yet
            // at this point.
            return "a program built with AddressSanitizer needs /proc: it reads its options there and its leak check fails without it";
#endif
            // Tries the same wrapper on a program that does nothing. If that fails, the system
            // does not allow such a namespace, and the case is skipped rather than blamed on the
            // program.
            const ProgramResult probe = Program("/bin/true").run({}, work(), Launch{WithoutProc(), {}});
            if (probe.exitCode != 0)
                return "cannot make a mount namespace without /proc here: " + probe.err;
        }
        m_tree.file("tree/a.txt");
        m_tree.file("tree/.hidden.txt");
        launch = param.asNobody ? asUnprivilegedUser() : Launch{};
        // When root made the tree, the unprivileged program could not create files in it without
        // these permissions.
        if (param.asNobody && ::geteuid() == 0)
            fs::permissions(tree(), fs::perms::all); // the page goes into the tree
        if (param.noProc) {
            const std::vector<std::string> withoutProc = WithoutProc();
            // Put in front, so the namespace is made and /proc covered first, and whatever wrapper
            // the launch already has runs inside it. The other way round, the mount would have to
            // work without root's rights.
            launch.wrapper.insert(launch.wrapper.begin(), withoutProc.begin(), withoutProc.end());
        }
        // Faults join into one list with a comma after each; with both flags it is
        // "no-tmpfile,no-descriptor-link,". If the list stays empty the shim is not loaded at all,
        // so the plain cases run the program as it is.
        std::string faults;
        if (param.noTmpfile)
            faults += "no-tmpfile,";
        if (param.noFdLink)
            faults += "no-descriptor-link,";
        if (!faults.empty())
            launch = withFault(faults, launch);
        return {};
    }

    // A mount namespace in which /proc is an empty tmpfs.
    static std::vector<std::string> WithoutProc()
    {
        // Private propagation keeps the tmpfs from reaching the system's own /proc. The last "sh"
        // fills $0, so the program and its arguments appended behind it are exactly "$@"; exec
        // then puts the program in the shell's place, and its exit status comes through directly.
        return {"/usr/bin/unshare", "--mount", "--propagation", "private", "--", "/bin/sh", "-c", "mount -t tmpfs none /proc && exec \"$@\"", "sh"};
    }
};

TEST_P(TemporaryFileTest, PageListsNoTemporaryFileAndCountsRight)
{
    Launch launch;
    if (const std::string why = prepare(GetParam(), launch); !why.empty())
        GTEST_SKIP() << why;
    // The bare name "index" puts the page into the listed tree itself. --hidden is essential:
    // temporary names begin with a dot, so without it a listed temporary file could go unnoticed.
    const ProgramResult result = convert({"--hidden"}, "index", launch);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> expected = GlyphsAnd({".hidden.txt", "a.txt", "index.html"});
    // The page counts itself and the glyphs beside it, so the count is that of all the expected
    // names.
    EXPECT_EQ(result.out, CountAndPage(expected.size(), tree() + "/index.html"));
    std::vector<std::string> listed = ListedNames(ReadFile(m_tree.path("tree/index.html")));
    // The page has an order of its own; the comparison is about which names appear, not where.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(FolderEntries(tree()), expected);
}

// The JSON listing, written in pieces while the walk goes, shows no temporary
// file either, in the page or in itself.
TEST_P(TemporaryFileTest, ListingListsNoTemporaryFileEither)
{
    Launch launch;
    if (const std::string why = prepare(GetParam(), launch); !why.empty())
        GTEST_SKIP() << why;
    // The listing gets a full path, because the run starts in the work folder and list.json has to
    // land in the tree being walked.
    const ProgramResult result = convert({"--hidden", "--json", tree() + "/list.json"}, "index", launch);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Both outputs appear under their final names, although neither had its full content when the
    // walk met the folder.
    const std::vector<std::string> expected = GlyphsAnd({".hidden.txt", "a.txt", "index.html", "list.json"});
    std::vector<std::string> listed = ListedNames(ReadFile(m_tree.path("tree/index.html")));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(FolderEntries(tree()), expected);
#if CORVASEL_BROWSER_TESTS
    EXPECT_EQ(CheckJsonListing({tree() + "/list.json", tree(), "--hidden", "--written", "index.html", "--written", "list.json"}), "");
#endif
}

// A tree whose page and listing both pass through their files in many blocks
// while the walks go: neither temporary file shows in the page, however the
// file system makes them.
TEST_P(TemporaryFileTest, LargePageAndListingInBlocksListNoTemporaryFile)
{
    Launch launch;
    if (const std::string why = prepare(GetParam(), launch); !why.empty())
        GTEST_SKIP() << why;
    // Long names make the page large with few files: 4000 rows must pass 2u << 18 = 524,288 bytes,
    // about 131 bytes a row.
    const std::string padding(60, 'n');
    for (int i = 0; i < 4000; ++i)
        m_tree.file("tree/many/" + padding + std::to_string(i) + ".txt");
    const ProgramResult result = convert({"--hidden", "--details", "--json", tree() + "/list.json"}, "index", launch);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Counts files only: the 4000 in many/, the glyphs and the four named here. The folder many
    // itself is not counted, though it shows among the tree's entries below.
    EXPECT_EQ(result.out, CountAndPage(4000 + GlyphsAnd({".hidden.txt", "a.txt", "index.html", "list.json"}).size(), tree() + "/index.html"));
    ASSERT_GT(fs::file_size(m_tree.path("tree/index.html")), 2u << 18) << "the page fills several blocks";
    for (const std::string& name : ListedNames(ReadFile(m_tree.path("tree/index.html"))))
        EXPECT_FALSE(name.starts_with(".corvasel-")) << name;
    EXPECT_EQ(FolderEntries(tree()), GlyphsAnd({".hidden.txt", "a.txt", "index.html", "list.json", "many"}));
#if CORVASEL_BROWSER_TESTS
    EXPECT_EQ(CheckJsonListing({tree() + "/list.json", tree(), "--hidden", "--written", "index.html", "--written", "list.json"}), "");
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TemporaryFileTest,
    testing::Values(TemporaryCase{"Unnamed", false, false, false, false}, TemporaryCase{"UnnamedUnprivileged", true, false, false, false},
                    TemporaryCase{"UnnamedLinkedThroughProc", true, false, true, false}, TemporaryCase{"NoUnnamedFiles", false, true, false, false},
                    TemporaryCase{"NoUnnamedFilesUnprivileged", true, true, false, false}, TemporaryCase{"NoProc", false, false, false, true},
                    TemporaryCase{"NoProcUnprivileged", true, false, false, true}, TemporaryCase{"NoProcNoDescriptorLink", true, false, true, true},
                    TemporaryCase{"NoProcNoUnnamedFiles", true, true, true, true}),
    [](const testing::TestParamInfo<TemporaryCase>& info) { return info.param.title; });

// A large page goes to the disk while it is written: a disk error found then
// fails the run as one found by the last sync would, and the earlier page
// stands.
TEST_F(ProgramWriteFaultTest, DiskErrorWhileALargePageIsWrittenFailsTheRun)
{
    // 20,000 rows must pass 3u << 20 = 3,145,728 bytes, about 157 a row, of which the padding
    // gives 80.
    const std::string padding(80, 'n');
    for (int i = 0; i < 20000; ++i)
        m_tree.file("tree/many/" + padding + std::to_string(i) + ".txt");
    // A run without the fault proves first that this tree gives a page large enough; otherwise the
    // faulted run could fail at the last sync and the test would pass without reaching the case it
    // is about. It writes to another name, so page.html is still free for the earlier page.
    const ProgramResult unfaulted = m_program.run(convertArguments({"-q"}, "out/check"), work(), Launch{});
    ASSERT_EQ(unfaulted.exitCode, 0) << unfaulted.err;
    ASSERT_GT(fs::file_size(out() + "/check.html"), 3u << 20) << "the page is synced along the way only when it is large";
    m_tree.file("work/out/page.html", "earlier page");

    const ProgramResult result = start({"-q"}, "out/page", withFault("fail-data-sync")).finish(std::chrono::seconds(60));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.starts_with(FailureText)) << result.err;
    EXPECT_NE(result.err.find("cannot write out/page.html"), std::string::npos) << result.err;
    // The cause has to carry the system's own text for the error, here an input/output error.
    EXPECT_NE(result.err.find(std::strerror(EIO)), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(out() + "/page.html"), "earlier page");
    // The check.html and the glyphs come from the first run; the failed run adds nothing, not even
    // a temporary file.
    EXPECT_EQ(FolderEntries(out()), GlyphsAnd({"check.html", "page.html"}));
}

// ---------------------------------------------------------------------------
// Runs that overlap on one name.

TEST_F(ProgramWriteFaultTest, TwoRunsStartedTogetherOnANewNameBothSucceed)
{
    makeSmallTree();
    // Whether two runs really collide is a matter of timing, so many pairs are tried, each on a
    // fresh name where no earlier page stands.
    constexpr int Pairs = 50;
    for (int pair = 0; pair < Pairs; ++pair) {
        const std::string name = "out/page" + std::to_string(pair);
        RunningProgram first = start({"-q"}, name, {});
        // Started before the first is waited for; otherwise the runs would follow one another and
        // never overlap.
        RunningProgram second = start({"-q"}, name, {});
        const ProgramResult a = first.finish();
        const ProgramResult b = second.finish();
        EXPECT_EQ(a.exitCode, 0) << "pair " << pair << ": " << a.err;
        EXPECT_EQ(b.exitCode, 0) << "pair " << pair << ": " << b.err;
        EXPECT_TRUE(IsCompletePage(ReadFile(m_tree.path("work/" + name + ".html")))) << "pair " << pair;
    }
    const std::vector<std::string> entries = FolderEntries(out());
    // One page a pair, while the glyphs are shared: every run writes the same names, so they count
    // once.
    EXPECT_EQ(entries.size(), GlyphFileNames.size() + Pairs);
    for (const std::string& entry : entries)
        EXPECT_FALSE(entry.starts_with(".corvasel-")) << entry;
}

// Run A makes the placeholder of a new page and is held before its rename;
// run B on the same name finishes meanwhile.
class OverlappingRunTest : public ProgramWriteFaultTest {
protected:
    // Two trees with different files, so that the names listed in the page tell which run wrote
    // it.
    OverlappingRunTest()
    {
        makeSmallTree();
        m_tree.file("other/only-b.txt");
    }

    RunningProgram startHeldRun() const { return start({}, "out/page", withFault("wait-before-page-rename")); }

    // Writes to the same out/page as the held run, but from the other tree and without the shim,
    // so it goes straight through.
    ProgramResult runOtherTree() const { return m_program.run({"convert", m_tree.path("other"), "out/page"}, work(), Launch{}); }

    std::vector<std::string> pageListing() const { return ListedNames(ReadFile(out() + "/page.html")); }
};

TEST_F(OverlappingRunTest, StoppedRunLeavesThePageOfTheRunThatFinished)
{
    RunningProgram held = startHeldRun();
    ASSERT_TRUE(WaitUntilExists(mark()));
    // The name is new, so what stands here can only be the held run's placeholder, which the other
    // run then meets and replaces.
    ASSERT_TRUE(Exists(out() + "/page.html")) << "no placeholder while the held run works";

    const ProgramResult other = runOtherTree();
    ASSERT_EQ(other.exitCode, 0) << other.err;
    ::kill(held.pid(), SIGTERM);
    // The signal is pending before the held run can see the mark gone; the
    // removal only frees a run whose signal came between two sleeps.
    fs::remove(mark());
    const ProgramResult stopped = held.finish(std::chrono::seconds(60));
    // On its way out the held run clears up its placeholder, but by now the name holds the other
    // run's page. The checks below demand that this page stays.
    EXPECT_EQ(stopped.signal, SIGTERM) << stopped.err;

    EXPECT_EQ(pageListing(), std::vector<std::string>{"only-b.txt"});
    EXPECT_EQ(FolderEntries(out()), GlyphsAnd({"page.html"}));
}

TEST_F(OverlappingRunTest, LaterRenameWins)
{
    RunningProgram held = startHeldRun();
    ASSERT_TRUE(WaitUntilExists(mark()));
    const ProgramResult other = runOtherTree();
    ASSERT_EQ(other.exitCode, 0) << other.err;
    // Shows that the other page was in place first, so the listing checked at the end can come
    // only from the later rename.
    ASSERT_EQ(pageListing(), std::vector<std::string>{"only-b.txt"});

    fs::remove(mark()); // lets the held run go on
    const ProgramResult later = held.finish(std::chrono::seconds(60));
    EXPECT_EQ(later.exitCode, 0) << later.err;
    // In the page's own order, not sorted.
    EXPECT_EQ(pageListing(), (std::vector<std::string>{"c.md", "b.png", "a.txt"}));
    EXPECT_EQ(FolderEntries(out()), GlyphsAnd({"page.html"}));
}

// ---------------------------------------------------------------------------
// A hostile name in a failure's cause cannot drive the terminal.

struct HostileCause {
    const char* title;
    // Given to the program as NAME, control characters included.
    std::string name;       // typed name
    std::string folderAt;   // made before the run, in work/ ("" for none)
    // Each control character has become a question mark; the printable rest stays as typed.
    std::string causeShows; // how the name shows in the cause

    friend void PrintTo(const HostileCause& value, std::ostream* out) { *out << value.title; }
};

class HostileCauseTest : public ProgramWriteFaultTest, public testing::WithParamInterface<HostileCause> {};

TEST_P(HostileCauseTest, ControlCharactersInTheCauseAreShownEscaped)
{
    const HostileCause& param = GetParam();
    makeSmallTree();
    // A folder at the page's own path makes the write fail there; without one, the missing parent
    // folder is the cause.
    if (!param.folderAt.empty())
        m_tree.folder("work/" + param.folderAt);
    const ProgramResult result = convert({}, param.name);
    EXPECT_EQ(result.exitCode, 1);
    ASSERT_TRUE(result.err.starts_with(FailureText)) << result.err;
    EXPECT_NE(result.err.find(param.causeShows), std::string::npos) << result.err;
    // A raw line end from the name would make a third line and could pass for a message of the
    // program.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << "the message and one line of cause";
    // The cast matters: the bytes of the Chinese message lie above 0x7f and would be negative,
    // thus below 0x20, where char is signed.
    for (const char c : result.err)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << "control character " << int(c);
}

// In the first name ESC begins the sequence that clears the screen. Only that byte is replaced, so
// "mi\x1b[2Jss" shows as "mi?[2Jss" and the remaining "[2J" is harmless text. In the second, the
// line end and the bell are replaced, and the folder is made with ".html" because the program adds
// that ending to the typed name.
INSTANTIATE_TEST_SUITE_P(Names, HostileCauseTest,
                         testing::Values(HostileCause{"EscapeInAMissingFolder", "mi\x1b[2Jss/deeper/page", "", "mi?[2Jss/deeper/"},
                                         HostileCause{"LineEndAndBellInAFolderAtThePage", "out/pa\nge\a", "out/pa\nge\a.html", "out/pa?ge?.html"}),
                         [](const testing::TestParamInfo<HostileCause>& info) { return info.param.title; });

} // namespace
} // namespace corvasel::test
