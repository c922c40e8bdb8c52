// The tree read ahead by a pool of threads is the tree as one thread lists
// it folder by folder, whatever the number of threads; it stays inside the
// tree, keeps no descriptor open, and a walk takes nothing from it that is
// not the folder it opened itself.
#include "conversion/disk/DirectoryReader.h"
#include "conversion/disk/FolderChain.h"
#include "conversion/disk/TreeReadAhead.h"
#include "ListingText.h"
#include "support/OpenDescriptors.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace corvasel {
namespace {

namespace fs = std::filesystem;
using test::Described;
using test::OpenDescriptors;
using test::TempTree;

// Every folder of the tree as one thread lists it, depth first, by path.
void ListSequentially(const std::string& path, std::int64_t level, std::int64_t levels, std::map<std::string, std::string>& folders)
{
    const DirectoryListing listing = ReadDirectoryListing(path);
    folders[path] = Described(listing);
    if (levels > 0 && level >= levels)
        return;
    for (const Subfolder& folder : listing.subfolders)
        ListSequentially(path + "/" + folder.name, level + 1, levels, folders);
}

std::map<std::string, std::string> ReadAhead(const std::string& top, std::int64_t levels, unsigned threads)
{
    const int fd = OpenFolderByPath(top);
    const ReadAheadFolders read = TreeReadAhead::Read(fd, top, levels, threads);
    ::close(fd);
    std::map<std::string, std::string> folders;
    for (const auto& [path, folder] : read) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        EXPECT_EQ(folder.identity, (FolderIdentity{status.st_dev, status.st_ino})) << path;
        folders[path] = Described(*folder.listing);
    }
    return folders;
}

class TreeReadAheadTest : public testing::Test {
protected:
    // Nested folders; one folder of more files than one thread judges at a
    // time, in an order the natural sort must repair; links, a FIFO, hidden
    // and read-only files; a link to a folder outside the tree.
    TreeReadAheadTest()
    {
        for (int i = 0; i < 5000; ++i)
            m_tree.file("top/many/File" + std::to_string((i * 7919) % 5000) + (i % 3 == 0 ? ".TXT" : ".txt"));
        for (const char* file : {"top/a.txt", "top/.hidden", "top/中文名稱.txt", "top/x/y/z/deep.txt", "top/x/y2/b", "top/x10/c", "top/x9/d"})
            m_tree.file(file);
        m_tree.folder("top/empty");
        m_tree.folder("top/.hidden-folder/inside");
        m_tree.file("outside/secret.txt");
        ::chmod(m_tree.path("top/a.txt").c_str(), 0444);
        ::mkfifo(m_tree.path("top/x/fifo").c_str(), 0644);
        fs::create_symlink(m_tree.path("top/a.txt"), m_tree.path("top/x/link-to-a"));
        fs::create_symlink(m_tree.path("nowhere"), m_tree.path("top/x/broken"));
        fs::create_directory_symlink(m_tree.path("outside"), m_tree.path("top/x/out"));
    }

    TempTree m_tree;
};

TEST_F(TreeReadAheadTest, ParallelReadIsTheSequentialListing)
{
    const std::string top = m_tree.path("top");
    std::map<std::string, std::string> sequential;
    ListSequentially(top, 1, 0, sequential);
    ASSERT_EQ(sequential.size(), 9u); // top, many, empty, x, x/y, x/y/z, x/y2, x10, x9
    for (const unsigned threads : {1u, 2u, 8u})
        EXPECT_EQ(ReadAhead(top, 0, threads), sequential) << threads << " threads";
}

TEST_F(TreeReadAheadTest, ReadsDownToTheLevelsAsked)
{
    const std::string top = m_tree.path("top");
    for (const std::int64_t levels : {1, 2, 3}) {
        std::map<std::string, std::string> sequential;
        ListSequentially(top, 1, levels, sequential);
        EXPECT_EQ(ReadAhead(top, levels, 4), sequential) << levels << " levels";
    }
    EXPECT_EQ(ReadAhead(top, 1, 4).size(), 1u);
}

// Far deeper than the descriptors it may keep open: what it reads is right,
// and it leaves none open.
TEST_F(TreeReadAheadTest, DeepTreeLeavesNoDescriptorOpen)
{
    std::string deep = "top";
    for (int level = 0; level < 300; ++level) {
        deep += "/d";
        m_tree.file(deep + "/f" + std::to_string(level));
    }
    const std::string top = m_tree.path("top");
    std::map<std::string, std::string> sequential;
    ListSequentially(top, 1, 0, sequential);
    const int before = OpenDescriptors();
    const std::map<std::string, std::string> read = ReadAhead(top, 0, 8);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_GE(read.size(), 100u);
    for (const auto& [path, listing] : read) {
        ASSERT_EQ(sequential.count(path), 1u) << path;
        EXPECT_EQ(listing, sequential[path]) << path;
    }
}

// Within a snapshot the walk opens each folder itself: a folder swapped
// after the tree was read ahead is refused, not taken from the read-ahead,
// and refused again the second time; a folder that is still the one read
// ahead is listed as it was read.
TEST_F(TreeReadAheadTest, WalkTakesOnlyTheFolderItOpened)
{
    const std::string top = m_tree.path("top");
    DirectoryReader reader;
    DirectorySnapshot snapshot(reader, 0);
    const ListingPtr topListing = reader.read(top);
    ASSERT_NE(topListing->subfolder("x9"), nullptr);

    fs::rename(m_tree.path("top/x9"), m_tree.path("x9-moved"));
    fs::rename(m_tree.path("outside"), m_tree.path("top/x9"));
    m_tree.file("top/x10/added-later");
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            reader.read(m_tree.path("top/x9"));
            ADD_FAILURE() << "the swapped folder was read";
        } catch (const UnreadableFolder& error) {
            EXPECT_EQ(error.reason(), "replaced by another folder or a mount after it was listed");
        }
    }
    EXPECT_EQ(Described(*reader.read(m_tree.path("top/x10"))), "file c\n");
}

// Asked between entries, a stop ends the reading long before the 5,000 files
// of "many" are judged, and leaves no descriptor open.
TEST_F(TreeReadAheadTest, StopsBetweenEntriesWhenAsked)
{
    const std::string top = m_tree.path("top");
    const int fd = OpenFolderByPath(top);
    const int before = OpenDescriptors();
    std::atomic<int> asked{0};
    const ReadingWatch watch{[&asked] { return asked.fetch_add(1) + 1 >= 100; }, {}};
    EXPECT_THROW(TreeReadAhead::Read(fd, top, 0, 4, false, watch), Stopped);
    EXPECT_LT(asked.load(), 1000);
    EXPECT_EQ(OpenDescriptors(), before);
    ::close(fd);
}

// A reading that takes a while (each entry here costs 100 µs) calls the
// pause on the calling thread until it is done; a pause that says no stops it.
TEST_F(TreeReadAheadTest, PausesOnTheCallingThreadWhileItReads)
{
    const std::string top = m_tree.path("top");
    std::map<std::string, std::string> sequential;
    ListSequentially(top, 1, 0, sequential);
    const auto slowly = [] {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        return false;
    };
    const int fd = OpenFolderByPath(top);
    for (const bool goOn : {true, false}) {
        int pauses = 0;
        bool elsewhere = false;
        const std::thread::id caller = std::this_thread::get_id();
        const ReadingWatch watch{slowly, [&] {
                                     elsewhere = elsewhere || std::this_thread::get_id() != caller;
                                     return ++pauses < 2 || goOn;
                                 }};
        if (goOn) {
            std::map<std::string, std::string> read;
            for (const auto& [path, folder] : TreeReadAhead::Read(fd, top, 0, 2, false, watch))
                read[path] = Described(*folder.listing);
            EXPECT_EQ(read, sequential);
            EXPECT_GE(pauses, 1);
        } else {
            EXPECT_THROW(TreeReadAhead::Read(fd, top, 0, 2, false, watch), Stopped);
            EXPECT_EQ(pauses, 2);
        }
        EXPECT_FALSE(elsewhere);
    }
    ::close(fd);
}

} // namespace
} // namespace corvasel
