// The cheap count of a split run, read by a pool of threads, is the count
// one thread makes folder by folder, whatever the rules, the tree or the
// number of threads. The host's yield runs on the calling thread alone, on a
// timer while the pool works, and what it throws stops the pool. The pool
// keeps no more folders open than its budget allows.
#include "conversion/disk/EntryCount.h"
#include "conversion/rules/FilePattern.h"
#include "conversion/rules/NameExclusions.h"
#include "support/ChildProcess.h"
#include "support/OpenDescriptors.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each reading of a folder's names may be slowed down, so that a count of a
// small tree lasts long enough for the yield's timer; the readings are
// counted, and so are those under way.
std::atomic<int> g_slowMicroseconds{0};
std::atomic<long> g_readings{0};
std::atomic<int> g_readingNow{0};

} // namespace

// Stands in for the C library's getdents64 within this program.
extern "C" ssize_t getdents64(int fd, void* buffer, size_t length) noexcept
{
    using Call = ssize_t (*)(int, void*, size_t);
    static const auto real = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "getdents64"));
    g_readingNow.fetch_add(1);
    g_readings.fetch_add(1);
    if (const int slow = g_slowMicroseconds.load(); slow > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(slow));
    const ssize_t result = real(fd, buffer, length);
    g_readingNow.fetch_sub(1);
    return result;
}

namespace corvasel {
namespace {

namespace fs = std::filesystem;
using test::InChild;
using test::OpenDescriptors;
using test::TempTree;

constexpr uid_t Nobody = 65534;

// Slows every reading of names while it lives.
class SlowReadings {
public:
    explicit SlowReadings(int microseconds) { g_slowMicroseconds.store(microseconds); }
    ~SlowReadings() { g_slowMicroseconds.store(0); }
    SlowReadings(const SlowReadings&) = delete;
    SlowReadings& operator=(const SlowReadings&) = delete;
};

struct Rules {
    std::string pattern = "*";
    bool hidden = false;
    std::string exclusions;
    std::int64_t depthLimit = 0;
};

std::int64_t CountOnOneThread(const std::string& top, const Rules& rules)
{
    const FilePattern pattern(rules.pattern);
    const NameExclusions exclusions(rules.exclusions);
    return CountListedEntriesOnOneThread(top, EntryCountRules{pattern, rules.hidden, exclusions, rules.depthLimit}, {});
}

std::int64_t CountInPool(const std::string& top, const Rules& rules, unsigned threads, const std::function<void()>& yield = {})
{
    const FilePattern pattern(rules.pattern);
    const NameExclusions exclusions(rules.exclusions);
    return CountListedEntries(top, EntryCountRules{pattern, rules.hidden, exclusions, rules.depthLimit}, yield, threads);
}

// Both counts of one tree, under one set of rules, as "one thread N, pool
// with T threads N, ..." so that a difference names the number of threads.
std::string BothCounts(const std::string& top, const Rules& rules)
{
    std::string text = "one thread " + std::to_string(CountOnOneThread(top, rules));
    for (const unsigned threads : {1u, 2u, 8u})
        text += ", " + std::to_string(threads) + " threads " + std::to_string(CountInPool(top, rules, threads));
    return text;
}

std::string AllCounts(std::int64_t count)
{
    return "one thread " + std::to_string(count) + ", 1 threads " + std::to_string(count) + ", 2 threads " + std::to_string(count) + ", 8 threads "
        + std::to_string(count);
}

struct CountCase {
    const char* title;
    Rules rules;
    std::int64_t files;

    friend void PrintTo(const CountCase& value, std::ostream* out) { *out << value.title; }
};

// The tree, and what each rule counts in it:
//   top: a.txt b.TXT c.md 中文名稱.txt .hidden.txt, linkfile (to a.txt),
//        linkdir (to outside, 50 files), a FIFO in x              6 files
//   big: 2000 .txt and 1000 .md, more than one reading holds     3000
//   x: x.md fifo, y/y.txt, y/z/deep.txt, big/inner.txt              5
//   x10: c.txt                                                      1
//   .hiddenfolder: h.txt, never entered                             0
//   wide: w000 … w399, one.txt in each, more than the budget      400
//   chain: 150 folders one in the other, f.txt in each            150
//   empty                                                           0
class EntryCountTest : public testing::TestWithParam<CountCase> {
protected:
    static void SetUpTestSuite()
    {
        s_tree = new TempTree;
        const TempTree& tree = *s_tree;
        for (const char* file : {"top/a.txt", "top/b.TXT", "top/c.md", "top/中文名稱.txt", "top/.hidden.txt", "top/x/x.md", "top/x/y/y.txt",
                                 "top/x/y/z/deep.txt", "top/x/big/inner.txt", "top/x10/c.txt", "top/.hiddenfolder/h.txt"})
            tree.file(file);
        char name[32];
        for (int i = 0; i < 3000; ++i) {
            std::snprintf(name, sizeof name, "top/big/f%04d.%s", i, i % 3 == 0 ? "md" : "txt");
            tree.file(name);
        }
        for (int i = 0; i < 400; ++i) {
            std::snprintf(name, sizeof name, "top/wide/w%03d/one.txt", i);
            tree.file(name);
        }
        std::string chain = "top/chain";
        for (int level = 0; level < 150; ++level, chain += "/d")
            tree.file(chain + "/f.txt");
        tree.folder("top/empty");
        for (int i = 0; i < 50; ++i)
            tree.file("outside/o" + std::to_string(i));
        ::mkfifo(tree.path("top/x/fifo").c_str(), 0644);
        fs::create_symlink(tree.path("top/a.txt"), tree.path("top/linkfile"));
        fs::create_directory_symlink(tree.path("outside"), tree.path("top/linkdir"));
    }

    static void TearDownTestSuite()
    {
        delete s_tree;
        s_tree = nullptr;
    }

    static TempTree* s_tree;
};

TempTree* EntryCountTest::s_tree = nullptr;

TEST_P(EntryCountTest, PoolCountsWhatOneThreadCounts)
{
    const CountCase& count = GetParam();
    EXPECT_EQ(BothCounts(s_tree->path("top"), count.rules), AllCounts(count.files));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, EntryCountTest,
    testing::Values(CountCase{"every file", {}, 3562}, CountCase{"pattern", {"*.txt", false, "", 0}, 3 + 2000 + 3 + 1 + 400 + 150},
                    CountCase{"patterns", {"*.md;中文*", false, "", 0}, 1 + 1 + 1000 + 1},
                    CountCase{"hidden files, never hidden folders", {"*", true, "", 0}, 3563},
                    CountCase{"names left out", {"*", false, "big;x*", 0}, 3562 - 3000 - 5 - 1},
                    CountCase{"a file left out by name", {"*", false, "one.txt", 0}, 3562 - 400},
                    CountCase{"a path left out", {"*", false, "x/y", 0}, 3562 - 2},
                    CountCase{"a path at the top only", {"*", false, "/big", 0}, 3562 - 3000},
                    CountCase{"every entry of a folder", {"*", false, "x/*", 0}, 3562 - 5},
                    CountCase{"one file by its path", {"*", false, "wide/w000/one.txt", 0}, 3562 - 1},
                    CountCase{"a path below any folder", {"*", false, "*/y", 0}, 3562 - 2}, CountCase{"depth 1", {"*", false, "", 1}, 6},
                    CountCase{"depth 2", {"*", false, "", 2}, 6 + 3000 + 2 + 1 + 1}, CountCase{"depth 3", {"*", false, "", 3}, 3010 + 2 + 400 + 1},
                    CountCase{"pattern, exclusion and depth", {"*.txt", true, "w1*;z", 4}, 4 + 2000 + 2 + 1 + 300 + 3},
                    CountCase{"nothing matches", {"*.none", false, "", 0}, 0}),
    [](const testing::TestParamInfo<CountCase>& info) {
        std::string name;
        for (const char c : std::string(info.param.title))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(EntryCount, TopFolderThatCannotBeOpenedCountsNothing)
{
    TempTree tree;
    tree.file("file.txt");
    EXPECT_EQ(BothCounts(tree.path("missing"), {}), AllCounts(0));
    EXPECT_EQ(BothCounts(tree.path("file.txt"), {}), AllCounts(0));
}

// As an ordinary user: a folder that cannot be opened counts nothing; one
// that can be listed but not entered counts its files, not its subfolders'.
TEST(EntryCount, UnreadableFoldersCountAsTheyDoOnOneThread)
{
    TempTree tree;
    for (const char* file :
         {"top/a.txt", "top/locked/l1", "top/locked/l2", "top/listonly/s1", "top/listonly/s2", "top/listonly/sub/s3", "top/open/o1"})
        tree.file(file);
    for (const char* folder : {"", "top", "top/open"})
        ASSERT_EQ(::chmod(tree.path(folder).c_str(), 0777), 0);
    ASSERT_EQ(::chmod(tree.path("top/locked").c_str(), 0000), 0);
    ASSERT_EQ(::chmod(tree.path("top/listonly").c_str(), 0444), 0);
    const std::string top = tree.path("top");
    const std::string seen = InChild([&]() -> std::string {
        if (::geteuid() == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            return "cannot become nobody";
        return BothCounts(top, {});
    });
    EXPECT_EQ(seen, AllCounts(1 + 2 + 1));
}

// Puts this (child) process into a mount namespace of its own, through a
// user namespace where it is no root. Returns why it cannot, or nothing.
std::string EnterMountNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        const std::string uid = std::to_string(::geteuid());
        const std::string gid = std::to_string(::getegid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !(std::ofstream("/proc/self/setgroups") << "deny")
            || !(std::ofstream("/proc/self/uid_map") << "0 " + uid + " 1") || !(std::ofstream("/proc/self/gid_map") << "0 " + gid + " 1"))
            return std::string("no mount namespace: ") + std::strerror(errno);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("no mount namespace: ") + std::strerror(errno);
    return {};
}

// Another file system below the top folder is not entered; a folder of the
// same file system mounted there is counted as one thread counts it.
TEST(EntryCount, MountPointsCountAsTheyDoOnOneThread)
{
    TempTree tree;
    for (const char* file : {"top/a.txt", "top/plain/p.txt", "outside/o1", "outside/o2"})
        tree.file(file);
    tree.folder("top/tmp");
    tree.folder("top/bound");
    const std::string top = tree.path("top");
    const std::string seen = InChild([&]() -> std::string {
        if (const std::string why = EnterMountNamespace(); !why.empty())
            return why;
        if (::mount("test", tree.path("top/tmp").c_str(), "tmpfs", 0, nullptr) != 0)
            return std::string("mount failed: ") + std::strerror(errno);
        for (const char* file : {"top/tmp/t1", "top/tmp/t2", "top/tmp/t3"})
            tree.file(file);
        const std::string withTmpfs = BothCounts(top, {});
        if (::mount(tree.path("outside").c_str(), tree.path("top/bound").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return std::string("mount failed: ") + std::strerror(errno);
        return withTmpfs + "; " + BothCounts(top, {});
    });
    if (seen.starts_with("no mount namespace"))
        GTEST_SKIP() << seen;
    EXPECT_EQ(seen, AllCounts(2) + "; " + AllCounts(4));
}

// A tree of 400 folders, each with one file.
std::string WideTree(const TempTree& tree)
{
    char name[32];
    for (int i = 0; i < 400; ++i) {
        std::snprintf(name, sizeof name, "top/w%03d/one.txt", i);
        tree.file(name);
    }
    return tree.path("top");
}

// With fewer descriptors to be had than the tree has folders, the pool
// keeps within its budget (an eighth of the limit) and counts every file.
TEST(EntryCount, PoolKeepsWithinItsDescriptorBudget)
{
    TempTree tree;
    const std::string top = WideTree(tree);
    const std::string seen = InChild([&]() -> std::string {
        const struct rlimit limit {
            40, 40
        };
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return "no limit";
        std::string counts;
        for (const unsigned threads : {1u, 8u})
            counts += std::to_string(CountInPool(top, {}, threads)) + " ";
        return counts;
    });
    EXPECT_EQ(seen, "400 400 ");
}

// A count that takes a while yields on the calling thread until it is done,
// and is the same count; one that is done at once yields once.
TEST(EntryCount, YieldsOnTheCallingThreadWhileThePoolCounts)
{
    TempTree tree;
    const std::string top = WideTree(tree);
    const std::thread::id caller = std::this_thread::get_id();
    for (const int slow : {0, 1000}) {
        const SlowReadings slowly(slow);
        int yields = 0;
        bool elsewhere = false;
        const std::int64_t files = CountInPool(top, {}, 2, [&] {
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
            ++yields;
        });
        EXPECT_EQ(files, 400) << slow;
        EXPECT_FALSE(elsewhere) << slow;
        if (slow == 0)
            EXPECT_GE(yields, 1);
        else
            EXPECT_GE(yields, 3); // about 800 readings of 1 ms on two threads
    }
}

struct Stopped {};

// What the yield throws stops the pool: it leaves once no thread reads any
// more, long before the tree is counted, and no folder is left open.
TEST(EntryCount, WhatTheYieldThrowsStopsThePool)
{
    TempTree tree;
    const std::string top = WideTree(tree);
    const int before = OpenDescriptors();
    const SlowReadings slowly(1000);
    constexpr unsigned Threads = 4;
    int yields = 0;
    long readingsAtTheThrow = 0;
    g_readings.store(0);
    EXPECT_THROW(CountInPool(top, {}, Threads,
                             [&] {
                                 if (++yields == 3) {
                                     readingsAtTheThrow = g_readings.load();
                                     throw Stopped{};
                                 }
                             }),
                 Stopped);
    EXPECT_EQ(g_readingNow.load(), 0);
    const long readings = g_readings.load();
    EXPECT_GT(readingsAtTheThrow, 0);
    // About one under way on each thread, give or take a scheduling delay.
    EXPECT_LE(readings - readingsAtTheThrow, static_cast<long>(2 * Threads));
    EXPECT_LT(readings, 800);
    EXPECT_EQ(OpenDescriptors(), before);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_readings.load(), readings) << "a thread read on after the count ended";
}

// With one core to run on, the pool's one thread counts while the calling
// thread yields.
TEST(EntryCount, CountsOnOneCore)
{
    TempTree tree;
    const std::string top = WideTree(tree);
    const std::string seen = InChild([&]() -> std::string {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(static_cast<unsigned>(::sched_getcpu()), &one);
        if (::sched_setaffinity(0, sizeof one, &one) != 0)
            return "no affinity";
        const SlowReadings slowly(1000);
        int yields = 0;
        const std::int64_t files = CountInPool(top, {}, 0, [&] { ++yields; });
        return std::to_string(files) + (yields >= 3 ? " yielded" : " yielded " + std::to_string(yields));
    });
    EXPECT_EQ(seen, "400 yielded");
}

} // namespace
} // namespace corvasel
