// build/corvasel on file systems unlike a local ext4, made so by the file
// system shim: a slow one where every stat waits, one that cannot keep modes,
// and FUSE without stable inode numbers.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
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

} // namespace
} // namespace corvasel::test
