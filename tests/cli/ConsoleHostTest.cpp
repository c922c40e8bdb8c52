// The console host under real runs of the core, in-process.

#include "ConsoleHost.h"
#include "ProgressLine.h"
#include "StopSignals.h"
#include "conversion/Conversion.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace corvasel {
namespace {

namespace fs = std::filesystem;
using test::Exists;
using test::FolderEntries;
using test::TempTree;

// Drives the console host with real conversions over a small temporary tree, or calls its
// notifications directly, and checks the status, messages, progress frames and warnings that come
// out. The fixture holds the tree and the request; a test changes the request first, then builds
// the host and opens the top folder before a conversion uses it. Output goes through lambdas into
// vectors, so its exact bytes and order can be compared without a terminal. The last tests use the
// stop signals alone, watching process-wide signal handlers and a forked child.
class ConsoleHostTest : public testing::Test {
protected:
    ConsoleHostTest()
    {
        // Of these three files the runs below count two, so another visible file here would change
        // the status text, the progress value and the 1/2 in the bar.
        m_tree.file("T/a.txt");
        m_tree.file("T/.hidden.txt");
        m_tree.file("T/s/b.png");
        m_request.folder = m_tree.path("T");
        // The page gets its .html from the run. Its folder lies beside T, not in it, so output is
        // never counted as input.
        m_request.name = m_tree.path("out/page");
    }

    TempTree m_tree;
    ConvertRequest m_request;
};

TEST_F(ConsoleHostTest, RequestSetsTheFileViewsPatternAndSwitches)
{
    m_request.pattern = "*.txt";
    m_request.system = true;
    m_request.hidden = true;
    const StopSignals stop;
    ConsoleHost host(m_request, nullptr, stop);
    host.openTopFolder();
    EXPECT_EQ(host.fileView().pattern(), "*.txt");
    const FileSwitches& switches = host.fileView().switches();
    EXPECT_TRUE(switches.system);
    EXPECT_FALSE(switches.readOnly);
    EXPECT_FALSE(switches.protectedFiles);
    EXPECT_TRUE(switches.hidden);
    // Normal files are on although the test did not ask for them, while the other switches follow
    // the request.
    EXPECT_TRUE(switches.normal);
    // Index -1 is the open folder itself, not an entry below it, as the next check shows.
    EXPECT_EQ(host.folderView().listIndex(), -1);
    EXPECT_EQ(host.folderView().list(-1), m_tree.path("T"));
}

TEST_F(ConsoleHostTest, OpeningAMissingFolderThrows)
{
    m_request.folder = m_tree.path("missing");
    const StopSignals stop;
    // Built outside EXPECT_THROW: a missing folder must fail on opening, not on construction.
    ConsoleHost host(m_request, nullptr, stop);
    EXPECT_THROW(host.openTopFolder(), std::system_error);
}

TEST_F(ConsoleHostTest, FinishedRunLeavesTheCountAsStatus)
{
    const StopSignals stop;
    ConsoleHost host(m_request, nullptr, stop);
    host.openTopFolder();
    Conversion conversion(host);
    const RunOutcome outcome = conversion.RunConversion();
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::Finished) << outcome.cause;
    EXPECT_EQ(host.statusText(), "一共有2個檔案!");
    EXPECT_EQ(host.progressValue(), 2);
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(ConsoleHostTest, FailedRunKeepsTheMessageWithItsCause)
{
    // The depth is text, so a value that is no number gets as far as the run and fails there.
    m_request.depth = "abc";
    const StopSignals stop;
    ConsoleHost host(m_request, nullptr, stop);
    host.openTopFolder();
    Conversion conversion(host);
    ASSERT_EQ(conversion.RunConversion().kind, RunOutcome::Kind::Failed);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].text, "此路徑無法寫入!!");
    // The message text speaks only of the path; the rejected value is found in the detail alone.
    EXPECT_NE(host.messages()[0].detail.find("abc"), std::string::npos);
}

// The walks drive the line: a counting frame, the bar from the first file
// on, and the line gone before the run reports.
TEST_F(ConsoleHostTest, WalksDriveTheProgressLine)
{
    std::vector<std::string> writes;
    // The fixed width of 80 keeps the frames the same on every terminal.
    ProgressLine line([&](std::string_view bytes) { writes.emplace_back(bytes); }, [] { return 80; });
    const StopSignals stop;
    ConsoleHost host(m_request, &line, stop);
    host.openTopFolder();
    Conversion conversion(host);
    ASSERT_EQ(conversion.RunConversion().kind, RunOutcome::Kind::Finished);

    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes.front(), "\r檔案計算中...... 1 folder\x1b[K");
    // The bar has 30 cells, so one file of two fills 15 of them. The closing \x1b[K clears what a
    // longer earlier frame left to its right.
    const auto bar = std::find(writes.begin(), writes.end(), "\r[###############---------------]   50%  1/2  b.png\x1b[K");
    EXPECT_NE(bar, writes.end());
    EXPECT_EQ(writes.back(), "\r\x1b[K");
    // Exactly one erase, so the line is not taken off and redrawn during the run.
    EXPECT_EQ(std::count(writes.begin(), writes.end(), "\r\x1b[K"), 1);
}

TEST_F(ConsoleHostTest, WarningIsWrittenAtOnceWithoutAProgressLine)
{
    std::vector<std::string> warnings;
    const StopSignals stop;
    ConsoleHost host(m_request, nullptr, stop, [&](std::string_view bytes) { warnings.emplace_back(bytes); });
    host.folderSkipped("/srv/b\x1b[2J", "No such file or directory");
    // The escape byte is printed as ?, which leaves [2J as plain text; the list checked next keeps
    // the folder's name unchanged.
    EXPECT_EQ(warnings, std::vector<std::string>{"corvasel: warning: skipped folder /srv/b?[2J: No such file or directory\n"});
    EXPECT_EQ(host.skippedFolders(), std::vector<std::string>{"/srv/b\x1b[2J"});
}

// A warning never lands in the middle of the progress line: it waits until
// the line is gone.
TEST_F(ConsoleHostTest, WarningWaitsUntilTheProgressLineIsGone)
{
    std::vector<std::string> writes;
    ProgressLine line([&](std::string_view bytes) { writes.emplace_back(bytes); }, [] { return 80; });
    const StopSignals stop;
    // Both outputs go into one vector, so the order between them is checked too; the prefix tells
    // them apart.
    ConsoleHost host(m_request, &line, stop, [&](std::string_view bytes) { writes.push_back("warning: " + std::string(bytes)); });
    host.openTopFolder();
    host.countingFolder();
    ASSERT_TRUE(host.yield());
    ASSERT_EQ(writes.size(), 1u);
    host.folderSkipped("/srv/b", "Permission denied");
    host.countingFolder();
    ASSERT_TRUE(host.yield());
    // Still the first frame only: neither the warning nor a frame for the second folder has been
    // written.
    EXPECT_EQ(writes.size(), 1u);
    // This ends the progress line, so the erase comes first and the held warning after it.
    host.pageWritten();
    EXPECT_EQ(writes, (std::vector<std::string>{writes[0], "\r\x1b[K", "warning: corvasel: warning: skipped folder /srv/b: Permission denied\n"}));
}

// Unlike a warning, the line that says the run waits for a lock comes at
// once: the progress line is taken off for it, and drawn again below it.
TEST_F(ConsoleHostTest, WaitingLineComesAtOnceAndTheProgressLineFollows)
{
    std::vector<std::string> writes;
    ProgressLine line([&](std::string_view bytes) { writes.emplace_back(bytes); }, [] { return 80; });
    const StopSignals stop;
    ConsoleHost host(m_request, &line, stop, [&](std::string_view bytes) { writes.push_back("error: " + std::string(bytes)); });
    host.openTopFolder();
    host.countingFolder();
    ASSERT_TRUE(host.yield());
    ASSERT_EQ(writes.size(), 1u);
    host.waitingForLock("/srv/out/.index.parts.lock\x1b[2J");
    // After this yield the frame is back, equal to the first because no further folder was
    // counted.
    ASSERT_TRUE(host.yield());
    EXPECT_EQ(writes,
              (std::vector<std::string>{writes[0], "\r\x1b[K",
                                        "error: corvasel: waiting for /srv/out/.index.parts.lock?[2J: another run to the same page holds it\n",
                                        writes[0]}));

    std::vector<std::string> quiet;
    ConsoleHost withoutProgress(m_request, nullptr, stop, [&](std::string_view bytes) { quiet.emplace_back(bytes); });
    withoutProgress.waitingForLock("out/.index.parts.lock");
    EXPECT_EQ(quiet, std::vector<std::string>{"corvasel: waiting for out/.index.parts.lock: another run to the same page holds it\n"});
}

// An interrupt during the run stops it at the next yield, and the page being
// written is removed; the glyphs written before stay, as after any failure.
TEST_F(ConsoleHostTest, InterruptStopsTheRunAndLeavesNoPage)
{
    // Must exist before the first frame is drawn, or the raised SIGINT would end the test process
    // by its default action.
    const StopSignals stop;
    // Each write of the line raises the signal, and raise returns only after the handler has run,
    // so the request is already set at the next yield.
    ProgressLine line([](std::string_view) { std::raise(SIGINT); }, [] { return 80; });
    ConsoleHost host(m_request, &line, stop);
    host.openTopFolder();
    Conversion conversion(host);
    EXPECT_EQ(conversion.RunConversion().kind, RunOutcome::Kind::Stopped);
    EXPECT_TRUE(stop.requested());
    EXPECT_EQ(stop.signal(), SIGINT);
    EXPECT_FALSE(Exists(m_tree.path("out/page.html")));
    const std::vector<std::string> left = FolderEntries(m_tree.path("out"));
    // The size is checked as well because all_of is also true for an empty list.
    EXPECT_EQ(left.size(), 8u);
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](const std::string& name) { return name.ends_with(".bmp"); }));
}

TEST(StopSignalsTest, RestoresTheHandlersItReplaced)
{
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        // The inner block ends this object's life before the handler is read again.
        const StopSignals stop;
        struct sigaction during {};
        ::sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
        EXPECT_FALSE(stop.requested());
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(StopSignalsTest, IgnoredSignalStaysIgnored)
{
    struct sigaction ignore {};
    // A program started under nohup finds SIGHUP ignored in this way.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // The old action is kept and put back at the end, since it belongs to the whole process and
    // later tests share it.
    struct sigaction previous {};
    ::sigaction(SIGHUP, &ignore, &previous);
    {
        const StopSignals stop;
        // Does nothing while ignored; had a handler been installed over it, the request would now
        // be set.
        std::raise(SIGHUP);
        EXPECT_FALSE(stop.requested());
    }
    ::sigaction(SIGHUP, &previous, nullptr);
}

// The program ends by the signal that stopped it, as an interrupted program does.
TEST(StopSignalsTest, EndsTheProcessByTheSignalThatAsked)
{
    // A child takes the signal, because ending by it would take the test runner along.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const StopSignals stop;
        std::raise(SIGTERM);
        if (!stop.requested())
            ::_exit(3);
        // Must not return, or the child would run on into the parent's checks below.
        stop.endProcess();
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that left with 3, having seen no request, fails here and shows that status.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

} // namespace
} // namespace corvasel
