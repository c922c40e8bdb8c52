// build/corvasel on file systems unlike a local ext4, made so by the file
// system shim: a slow one where every stat waits, one that cannot keep modes,
// and FUSE without stable inode numbers.
#include "ProgramFixture.h"
#include "output/files/ReplacementFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace corvasel::test {
namespace {

class ProgramFileSystemTest : public ProgramFixture {
protected:
    Launch onTheShim(std::vector<std::string> settings) const
    {
        Launch launch;
        launch.environment = {"LD_PRELOAD=" CORVASEL_FILE_SYSTEM_SHIM, AsanOptionsBesideAShim()};
        launch.environment.insert(launch.environment.end(), settings.begin(), settings.end());
        return launch;
    }

    // folders × files files, one level below the top.
    void makeWideTree(int folders, int files) const
    {
        for (int folder = 0; folder < folders; ++folder)
            for (int file = 0; file < files; ++file)
                m_tree.file("tree/d" + std::to_string(folder) + "/f" + std::to_string(file) + ".txt", "x");
    }

    std::string out() const { return m_tree.path("work/out"); }
};

// A termination while the tree is still being read ahead, every stat taking
// 200 µs: the threads stop between entries, so only the few stats begun
// before the signal reached the program start after it (not the thousands still to come), the earlier page stays
// and no temporary file is left.
TEST_F(ProgramFileSystemTest, TerminationStopsTheReadAheadBetweenEntries)
{
    makeWideTree(40, 100);
    m_tree.file("work/out/page.html", "earlier page");
    const std::string counted = m_tree.path("stats-after-signal");
    const ProgramResult result
        = m_program.run(convertArguments({}, "out/page"), work(),
                        onTheShim({"CORVASEL_FS_STAT_MICROSECONDS=200", "CORVASEL_FS_SIGNAL_AT_STAT=300", "CORVASEL_FS_STATS_AFTER=" + counted}));
    EXPECT_EQ(result.signal, SIGTERM) << "exit " << result.exitCode << "; " << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadFile(out() + "/page.html"), "earlier page");
    for (const std::string& entry : FolderEntries(out()))
        EXPECT_FALSE(entry.starts_with(".corvasel-")) << entry;
    // Written at each stat after the signal: none leaves it empty.
    ASSERT_TRUE(Exists(counted)) << "the signal was never sent";
    const std::string after = ReadFile(counted);
    EXPECT_LT(after.empty() ? 0 : std::stol(after), 40) << after << " stats after the signal";
}

// Where the file system keeps no modes (fchmod fails as vfat through FUSE
// makes it fail), the earlier page is still replaced, with one warning line;
// any other failure to set them still fails the run and keeps the page.
struct ModeCase {
    const char* title;
    int error;
    bool replaced;

    friend void PrintTo(const ModeCase& value, std::ostream* out) { *out << value.title; }
};

class ModesTest : public ProgramFileSystemTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(ModesTest, PageIsReplacedWhereModesCannotBeKept)
{
    const ModeCase& param = GetParam();
    makeSmallTree();
    const std::string page = m_tree.file("work/out/page.html", "earlier page");
    ::chmod(page.c_str(), 0640);
    const ProgramResult result
        = m_program.run(convertArguments({}, "out/page"), work(), onTheShim({"CORVASEL_FS_NO_MODES=" + std::to_string(param.error)}));
    const std::string cause = std::error_code(param.error, std::generic_category()).message();
    if (!param.replaced) {
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_EQ(ReadFile(page), "earlier page");
        return;
    }
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, CountAndPage(3, "out/page.html"));
    EXPECT_EQ(ListedNames(ReadFile(page)), (std::vector<std::string>{"c.md", "b.png", "a.txt"}));
    // Root gives the earlier page's owner too, which fails as well.
    const std::string what = ::geteuid() == 0 ? "the permissions and owner" : "the permissions";
    const std::string wanted = what + " of out/page.html could not be kept: " + cause;
    EXPECT_EQ(result.err, "corvasel: warning: " + wanted + "\n");
    EXPECT_EQ(FolderEntries(out()), GlyphsAnd({"page.html"}));
}

INSTANTIATE_TEST_SUITE_P(Errors, ModesTest,
                         testing::Values(ModeCase{"NotImplemented", ENOSYS, true}, ModeCase{"NotPermitted", EPERM, true},
                                         ModeCase{"NotSupported", ENOTSUP, true}, ModeCase{"InputOutputError", EIO, false}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.title); });

// A folder whose inode number differs between the parent's listing and the
// folder opened: on FUSE, which promises no stable numbers, it is the same
// folder and listed; elsewhere it was swapped, and left out with a warning.
TEST_F(ProgramFileSystemTest, ChangedInodeIsNoSwapOnlyWhereNumbersAreNotKept)
{
    makeSmallTree();
    const ProgramResult fuse = m_program.run(convertArguments({}, "out/page"), work(), onTheShim({"CORVASEL_FS_FUSE=1"}));
    EXPECT_EQ(fuse.exitCode, 0) << fuse.err;
    EXPECT_EQ(fuse.err, "");
    EXPECT_EQ(ListedNames(ReadFile(out() + "/page.html")), (std::vector<std::string>{"c.md", "b.png", "a.txt"}));

    const ProgramResult elsewhere = m_program.run(convertArguments({}, "out/other"), work(), onTheShim({"CORVASEL_FS_UNSTABLE_INODES=1"}));
    EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.err;
    EXPECT_EQ(elsewhere.err,
              "corvasel: warning: skipped folder " + tree()
                  + "/sub: replaced by another folder or a mount after it was listed\n"
                    "corvasel: left out: 1 folder that could not be opened: "
                  + tree() + "/sub\n");
    EXPECT_EQ(ListedNames(ReadFile(out() + "/other.html")), std::vector<std::string>{"a.txt"});
}

// A file on its way into place, under the name a run gives it, is never
// listed, --hidden or not; a name that only looks alike is an ordinary file.
TEST_F(ProgramFileSystemTest, TemporaryFilesOfAnyRunAreNeverListed)
{
    const std::string temporary = TemporaryName();
    ASSERT_TRUE(IsTemporaryName(temporary)) << temporary;
    m_tree.file("tree/" + temporary, "on its way");
    m_tree.file("tree/sub/.corvasel-0123456789.tmp", "on its way too");
    for (const char* alike : {".corvasel-short.tmp", ".corvasel-0123456789.txt", ".corvasel-ABCDEFGHIJ.tmp", "corvasel-0123456789.tmp"})
        m_tree.file(std::string("tree/sub/") + alike);
    const ProgramResult result = convert({"--hidden", "-q"}, "out/page");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> listed = ListedNames(ReadFile(out() + "/page.html"));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed,
              (std::vector<std::string>{".corvasel-0123456789.txt", ".corvasel-ABCDEFGHIJ.tmp", ".corvasel-short.tmp", "corvasel-0123456789.tmp"}));
}

// A failure names what really stands in the way.
TEST_F(ProgramFileSystemTest, FailuresNameTheRealCause)
{
    makeSmallTree();
    m_tree.file("work/plain-file", "not a folder");
    ASSERT_EQ(::symlink("nowhere", m_tree.path("work/dangling").c_str()), 0);
    struct Case {
        std::vector<std::string> options;
        std::string name;
        std::string cause;
    };
    const Case cases[] = {
        {{}, "dangling/page", "cannot create folder dangling/: it is a link to something that does not exist"},
        {{}, "plain-file/page", "cannot create folder plain-file/: Not a directory"},
        {{"--json", "out/page.html"}, "out/page", "the JSON listing out/page.html would take the place of the page or a glyph file"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = convert(c.options, c.name);
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_EQ(result.err, "此路徑無法寫入!!\ncorvasel: " + c.cause + "\n") << c.name;
    }
}

} // namespace
} // namespace corvasel::test
