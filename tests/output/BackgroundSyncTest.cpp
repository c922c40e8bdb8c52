#include "output/files/BackgroundSync.h"
#include "output/files/OutputFolder.h"
#include "output/files/PageFile.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>
#include <thread>
#include <unistd.h>

namespace corvasel {
namespace {

namespace fs = std::filesystem;
using test::FolderEntries;
using test::ReadFile;
using test::TempTree;

// The threads of this process that sync in the background.
std::vector<std::string> SyncThreads()
{
    std::vector<std::string> ids;
    for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == BackgroundSync::ThreadName)
            ids.push_back(entry.path().filename().string());
    }
    return ids;
}

// The signals a thread of this process blocks, from its status file.
unsigned long long BlockedSignals(const std::string& threadId)
{
    std::ifstream status("/proc/self/task/" + threadId + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigBlk:"))
            return std::stoull(line.substr(7), nullptr, 16);
    }
    return 0;
}

bool Blocks(unsigned long long mask, int signal) { return (mask >> (signal - 1)) & 1u; }

// A stop signal must reach the thread that may be blocked in an open or a
// write, never the one that syncs.
TEST(BackgroundSync, ItsThreadTakesNoSignal)
{
    TempTree tree;
    const int fd = ::open(tree.path("data").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    {
        BackgroundSync sync;
        sync.written(fd, BackgroundSync::Threshold);
        std::vector<std::string> started;
        // The thread names itself as it starts.
        for (int look = 0; look < 500 && started.empty(); ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            started = SyncThreads();
        }
        ASSERT_EQ(started.size(), 1u) << "one thread syncs, started once enough was written";
        // A new thread blocks everything until it has set up its own mask:
        // look again for a while, long after that.
        unsigned long long mask = 0;
        for (int look = 0; look < 20; ++look) {
            mask = BlockedSignals(*started.begin());
            if (!Blocks(mask, SIGINT) || !Blocks(mask, SIGTERM) || !Blocks(mask, SIGHUP))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(Blocks(mask, SIGINT) && Blocks(mask, SIGTERM) && Blocks(mask, SIGHUP)) << std::hex << mask;
        EXPECT_FALSE(Blocks(BlockedSignals(std::to_string(::gettid())), SIGINT)) << "the caller's own mask is as it was";
        EXPECT_EQ(sync.finish(), 0);
    }
    EXPECT_EQ(SyncThreads(), std::vector<std::string>{});
    ::close(fd);
}

TEST(BackgroundSync, FewBytesStartNoThread)
{
    TempTree tree;
    const int fd = ::open(tree.path("data").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    BackgroundSync sync;
    sync.written(fd, BackgroundSync::Threshold - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(SyncThreads(), std::vector<std::string>{});
    EXPECT_EQ(sync.finish(), 0);
    ::close(fd);
}

// A file many times the sync's step, in pieces of every size: it arrives
// whole; given up half-way, it leaves nothing and no thread behind.
TEST(BackgroundSync, LargeFileSyncedAsItGrowsArrivesWholeOrNotAtAll)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    std::string content;
    for (std::size_t i = 0; content.size() < 3 * BackgroundSync::Threshold + 12345; ++i)
        content += std::string(1 + (i * 7919) % 200000, static_cast<char>('a' + i % 26));
    {
        PageFile abandoned(folder, "page.html");
        abandoned.append(std::string_view(content).substr(0, 2 * BackgroundSync::Threshold + 1));
    }
    EXPECT_EQ(FolderEntries(tree.root()), std::vector<std::string>{});
    EXPECT_EQ(SyncThreads(), std::vector<std::string>{});

    PageFile page(folder, "page.html");
    for (std::size_t offset = 0, i = 0; offset < content.size(); ++i) {
        const std::size_t size = std::min(content.size() - offset, 1 + (i * 104729) % 700000);
        page.append(std::string_view(content).substr(offset, size));
        offset += size;
    }
    page.commit("");
    EXPECT_EQ(ReadFile(tree.path("page.html")), content);
    EXPECT_EQ(FolderEntries(tree.root()), std::vector<std::string>{"page.html"});
    EXPECT_EQ(SyncThreads(), std::vector<std::string>{});
}

} // namespace
} // namespace corvasel
