// A tree read a window ahead of its walk is the tree as one thread lists it,
// whatever the window; it holds no more than the window, lets go of what the
// walk passes by, stops when asked, and leaves no descriptor open.
#include "conversion/disk/DirectoryReader.h"
#include "conversion/disk/FolderChain.h"
#include "conversion/disk/StreamingReadAhead.h"
#include "ListingText.h"
#include "support/OpenDescriptors.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace corvasel {
namespace {

namespace fs = std::filesystem;
using test::Described;
using test::OpenDescriptors;
using test::TempTree;

// Every folder as one thread lists it, in the walk's order.
void ListSequentially(const std::string& path, std::vector<std::pair<std::string, std::string>>& folders)
{
    const DirectoryListing listing = ReadDirectoryListing(path);
    folders.emplace_back(path, Described(listing));
    for (const Subfolder& folder : listing.subfolders)
        ListSequentially(path + "/" + folder.name, folders);
}

// The walk of a split run: each folder read through the reader, then its
// subfolders in their order; skip says which folders it passes by.
void Walk(DirectoryReader& reader, const std::string& path, std::vector<std::pair<std::string, std::string>>& folders,
          const std::set<std::string>& skip = {}, const std::function<void()>& eachFolder = {})
{
    const ListingPtr listing = reader.read(path);
    folders.emplace_back(path, Described(*listing));
    if (eachFolder)
        eachFolder();
    for (const Subfolder& folder : listing->subfolders) {
        const std::string child = path + "/" + folder.name;
        if (skip.count(folder.name) == 0)
            Walk(reader, child, folders, skip, eachFolder);
    }
    reader.forget(path);
}

// The walk of a split run over the pool alone: each folder opened by its
// path and taken from the pool (read here when the pool has not read it),
// then arrive, then the subfolders that enter lets in, in their order.
struct PoolWalk {
    StreamingReadAhead& ahead;
    std::function<void(const std::string& path, const DirectoryListing& listing)> arrive;
    std::function<bool(const std::string& name)> enter = [](const std::string&) { return true; };
    std::size_t readHere = 0;
    std::size_t walked = 0;

    void walk(const std::string& path)
    {
        const int fd = OpenFolderByPath(path);
        FolderIdentity opened;
        ASSERT_TRUE(IdentityOf(fd, opened));
        const ListingPtr listing = ahead.take(path, fd, opened, [&] {
            ++readHere;
            return std::make_shared<const DirectoryListing>(ReadDirectoryListing(path));
        });
        ::close(fd);
        ++walked;
        arrive(path, *listing);
        for (const Subfolder& folder : listing->subfolders)
            if (enter(folder.name))
                walk(path + "/" + folder.name);
    }
};

class StreamingReadAheadTest : public testing::Test {
protected:
    // Nested folders, one of more files than one thread judges at a time,
    // a FIFO, a read-only file, a link to a folder outside the tree.
    StreamingReadAheadTest()
    {
        for (int i = 0; i < 5000; ++i)
            m_tree.file("top/many/File" + std::to_string((i * 7919) % 5000) + ".txt");
        for (int i = 0; i < 40; ++i)
            m_tree.file("top/wide/f" + std::to_string(i) + "/g/h.txt");
        for (const char* file : {"top/a.txt", "top/中文名稱.txt", "top/x/y/z/deep.txt", "top/x/y2/b", "top/x10/c", "top/x9/d"})
            m_tree.file(file);
        m_tree.folder("top/empty");
        m_tree.file("outside/secret.txt");
        ::chmod(m_tree.path("top/a.txt").c_str(), 0444);
        ::mkfifo(m_tree.path("top/x/fifo").c_str(), 0644);
        fs::create_directory_symlink(m_tree.path("outside"), m_tree.path("top/x/out"));
    }

    std::vector<std::pair<std::string, std::string>> sequential()
    {
        std::vector<std::pair<std::string, std::string>> folders;
        ListSequentially(m_tree.path("top"), folders);
        return folders;
    }

    TempTree m_tree;
};

TEST_F(StreamingReadAheadTest, WalkReadsTheSequentialListingWhateverTheWindow)
{
    const auto expected = sequential();
    ASSERT_EQ(expected.size(), 90u);
    const int before = OpenDescriptors();
    for (const std::size_t window : {std::size_t(1), std::size_t(7), std::size_t(100000)}) {
        std::vector<std::pair<std::string, std::string>> walked;
        {
            DirectoryReader reader;
            DirectorySnapshot snapshot(reader, 0);
            reader.setReadAheadWindow(window);
            Walk(reader, m_tree.path("top"), walked);
        }
        EXPECT_EQ(walked, expected) << "window " << window;
        EXPECT_EQ(OpenDescriptors(), before) << "window " << window;
    }
}

// A walk slower than the pool finds the folders read by it, and the pool
// keeps within its window, give or take a folder a thread.
TEST_F(StreamingReadAheadTest, HoldsNoMoreThanTheWindowAhead)
{
    fs::remove_all(m_tree.path("top/many"));
    const std::string top = m_tree.path("top");
    constexpr std::size_t Window = 20;
    constexpr unsigned Threads = 3;
    constexpr std::size_t LargestFolder = 41; // wide
    StreamingReadAhead ahead(top, 0, Threads, false, Window, {});
    std::size_t mostHeld = 0;
    std::vector<std::pair<std::string, std::string>> walked;
    PoolWalk pool{ahead, [&](const std::string& path, const DirectoryListing& listing) {
                      walked.emplace_back(path, Described(listing));
                      std::this_thread::sleep_for(std::chrono::milliseconds(2));
                      mostHeld = std::max(mostHeld, ahead.held());
                  }};
    pool.walk(top);
    EXPECT_EQ(walked, sequential());
    EXPECT_LT(pool.readHere, walked.size() / 2);
    EXPECT_GT(mostHeld, 0u);
    EXPECT_LE(mostHeld, Window + Threads * LargestFolder);
    EXPECT_EQ(ahead.held(), 0u);
}

// Many folders read ahead, each below another: the descriptors the pool
// keeps stay few, so it never has to leave the reading to the walk.
TEST_F(StreamingReadAheadTest, ManyFoldersAheadKeepFewDescriptorsOpen)
{
    for (int i = 0; i < 300; ++i)
        m_tree.file("top/wide/f" + std::to_string(i) + "/g/h/i.txt");
    const std::string top = m_tree.path("top");
    StreamingReadAhead ahead(top, 0, 4, false, 100000, {});
    std::size_t arrived = 0;
    PoolWalk pool{ahead, [&](const std::string&, const DirectoryListing&) {
                      if (++arrived == 1)
                          std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the pool reads all of it
                  }};
    pool.walk(top);
    EXPECT_GT(pool.walked, 900u);
    EXPECT_LT(pool.readHere, pool.walked / 10);
}

// The folders a walk passes by (left out, or the part folders of a run) are
// let go with all below them: nothing stays held, and the folders after them
// are still read ahead.
TEST_F(StreamingReadAheadTest, LetsGoOfWhatTheWalkPassesBy)
{
    const std::string top = m_tree.path("top");
    StreamingReadAhead ahead(top, 0, 2, false, 1000, {});
    std::vector<std::string> walked;
    PoolWalk pool{ahead, [&](const std::string& path, const DirectoryListing&) {
                      walked.push_back(path);
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  }};
    pool.enter = [](const std::string& name) { return name != "wide" && name != "x"; };
    pool.walk(top);
    EXPECT_EQ(walked.size(), 5u); // top, empty, many, x9, x10: none below wide or x
    EXPECT_LT(pool.readHere, walked.size());
    EXPECT_EQ(ahead.held(), 0u);
}

// A folder swapped after its parent was listed is refused, read ahead or
// not; a folder still the one read ahead is listed as it was read.
TEST_F(StreamingReadAheadTest, WalkTakesOnlyTheFolderItOpened)
{
    const std::string top = m_tree.path("top");
    DirectoryReader reader;
    DirectorySnapshot snapshot(reader, 0);
    reader.setReadAheadWindow(100000);
    const ListingPtr topListing = reader.read(top);
    ASSERT_NE(topListing->subfolder("x9"), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the pool reads ahead

    fs::rename(m_tree.path("top/x9"), m_tree.path("x9-moved"));
    fs::rename(m_tree.path("outside"), m_tree.path("top/x9"));
    try {
        reader.read(m_tree.path("top/x9"));
        ADD_FAILURE() << "the swapped folder was read";
    } catch (const UnreadableFolder& error) {
        EXPECT_EQ(error.reason(), "replaced by another folder or a mount after it was listed");
    }
    EXPECT_EQ(Described(*reader.read(m_tree.path("top/x10"))), "file c\n");
}

// Asked between entries, a stop ends the walk with the reading, and leaves
// no descriptor open.
TEST_F(StreamingReadAheadTest, StopsWhenAsked)
{
    const int before = OpenDescriptors();
    std::atomic<int> asked{0};
    {
        DirectoryReader reader;
        DirectorySnapshot snapshot(reader, 0, ReadingWatch{[&asked] { return asked.fetch_add(1) + 1 >= 300; }, {}});
        reader.setReadAheadWindow(100000);
        std::vector<std::pair<std::string, std::string>> walked;
        EXPECT_THROW(Walk(reader, m_tree.path("top"), walked), Stopped);
        EXPECT_LT(walked.size(), 90u);
    }
    EXPECT_LT(asked.load(), 3000);
    EXPECT_EQ(OpenDescriptors(), before);
}

// A walk that waits for a folder the pool is reading calls the pause; a
// pause that says no stops the walk.
TEST_F(StreamingReadAheadTest, PausesWhileTheWalkWaits)
{
    for (const bool goOn : {true, false}) {
        // The pool's threads stop between entries at a gate that opens only
        // once the walk has paused as often as the case needs: the walk
        // comes to a folder still being read and waits for it, whatever the
        // threads' timing. (The gate gives up after a while rather than hang.)
        const int pausesNeeded = goOn ? 1 : 2;
        std::mutex gate;
        std::condition_variable opened;
        int pauses = 0;
        const std::thread::id walker = std::this_thread::get_id();
        const auto atTheGate = [&] {
            if (std::this_thread::get_id() != walker) {
                std::unique_lock lock(gate);
                opened.wait_for(lock, std::chrono::seconds(20), [&] { return pauses >= pausesNeeded; });
            }
            return false;
        };
        const auto paused = [&] {
            const std::lock_guard lock(gate);
            ++pauses;
            opened.notify_all();
            return pauses < 2 || goOn;
        };
        DirectoryReader reader;
        DirectorySnapshot snapshot(reader, 0, ReadingWatch{atTheGate, paused});
        reader.setReadAheadWindow(100000);
        std::vector<std::pair<std::string, std::string>> walked;
        if (goOn) {
            Walk(reader, m_tree.path("top"), walked);
            EXPECT_EQ(walked, sequential());
            EXPECT_GE(pauses, 1);
        } else {
            EXPECT_THROW(Walk(reader, m_tree.path("top"), walked), Stopped);
            EXPECT_EQ(pauses, 2);
        }
    }
}

// Far deeper than the descriptors the pool may keep: all of it is read as
// one thread reads it, and nothing stays open.
TEST_F(StreamingReadAheadTest, DeepTreeLeavesNoDescriptorOpen)
{
    std::string deep = "top";
    for (int level = 0; level < 300; ++level) {
        deep += "/d";
        m_tree.file(deep + "/f" + std::to_string(level));
    }
    const int before = OpenDescriptors();
    std::vector<std::pair<std::string, std::string>> walked;
    {
        DirectoryReader reader;
        DirectorySnapshot snapshot(reader, 0);
        reader.setReadAheadWindow(100000);
        Walk(reader, m_tree.path("top"), walked);
    }
    EXPECT_EQ(walked, sequential());
    EXPECT_EQ(OpenDescriptors(), before);
}

} // namespace
} // namespace corvasel
