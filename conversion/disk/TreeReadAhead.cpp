#include "TreeReadAhead.h"

#include "FolderChain.h"
#include "FolderEntries.h"
#include "SharedFolder.h"
#include "TaskStack.h"
#include "UnreadableFolder.h"
#include "conversion/rules/FolderPaths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace corvasel {

namespace {

// A folder of many entries, read by several threads: each judges a part of
// its entries, and the one that judges the last part finishes the folder.
struct LargeFolder {
    // Spelt out for the compilers that cannot yet build an aggregate from parentheses.
    LargeFolder(std::shared_ptr<SharedFolder> sharedFolder, std::string folderPath, const FolderIdentity& folderIdentity, std::int64_t folderLevel,
                FolderEntries folderEntries)
        : folder(std::move(sharedFolder))
        , path(std::move(folderPath))
        , identity(folderIdentity)
        , level(folderLevel)
        , entries(std::move(folderEntries))
    {
    }

    std::shared_ptr<SharedFolder> folder;
    std::string path;
    FolderIdentity identity;
    std::int64_t level;
    FolderEntries entries;
    std::atomic<std::size_t> partsLeft{0};
};

// Entries one thread judges at a time in a large folder.
constexpr std::size_t PartSize = 2048;

// A folder to open and read, or a part of a large folder to judge.
struct Task {
    std::shared_ptr<SharedFolder> parent; // the folder that holds it
    std::string path;
    std::string name;        // in the parent
    FolderIdentity identity; // as the parent's listing showed it
    std::int64_t level = 1;

    std::shared_ptr<LargeFolder> large; // set for a part
    std::size_t part = 0;
};

class Reading {
public:
    Reading(std::int64_t levels, bool withFigures, const ReadingWatch& watch)
        : m_levels(levels)
        , m_withFigures(withFigures)
        , m_budget(DescriptorBudget())
        , m_watch(watch)
    {
    }

    TaskStack<Task>& tasks() { return m_tasks; }

    void work()
    {
        Task task;
        while (m_tasks.pop(task)) {
            try {
                if (!stopping())
                    read(task);
            } catch (const Stopped&) {
                stop();
            } catch (...) {
                // Out of memory: what is missing is left to the walk.
            }
            task = Task();
            m_tasks.done();
        }
    }

    // From any thread.
    bool stopping()
    {
        if (m_stopped.load(std::memory_order_relaxed))
            return true;
        if (!m_watch.stopping())
            return false;
        stop();
        return true;
    }

    void stop()
    {
        m_stopped.store(true, std::memory_order_relaxed);
        m_tasks.clear();
    }

    bool stopped() const { return m_stopped.load(std::memory_order_relaxed); }

    ReadAheadFolders take() { return std::move(m_folders); }

    // The top folder, a copy of the caller's descriptor.
    void start(int top, const std::string& path)
    {
        struct stat status {};
        if (::fstat(top, &status) != 0)
            return;
        const int fd = ::fcntl(top, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return;
        m_stableInodes = KeepsInodeNumbers(fd);
        m_open.fetch_add(1, std::memory_order_relaxed);
        std::vector<Task> first;
        first.push_back({std::make_shared<SharedFolder>(fd, m_open), path, std::string("."), FolderIdentity::Of(status), 1, nullptr, 0});
        m_tasks.push(first);
    }

private:
    int open(const Task& task) const
    {
        const int fd = OpenFolderAt(task.parent->fd(), task.name.c_str(), O_NOFOLLOW);
        if (fd < 0)
            return -1;
        FolderIdentity identity;
        if (!IdentityOf(fd, identity) || !IsListedFolder(identity, task.identity, m_stableInodes)) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    void read(Task& task)
    {
        if (task.large) {
            readPart(task);
            return;
        }
        const int fd = open(task);
        if (fd < 0)
            return; // left to the walk
        m_open.fetch_add(1, std::memory_order_relaxed);
        auto folder = std::make_shared<SharedFolder>(fd, m_open);
        task.parent.reset();
        try {
            FolderEntries entries(fd, task.path, m_withFigures, [this] { return stopping(); });
            if (entries.size() <= 2 * PartSize) {
                entries.judgePart(0);
                finish(task.path, task.identity, task.level, std::move(folder), entries.finish());
                return;
            }
            auto large = std::make_shared<LargeFolder>(folder, task.path, task.identity, task.level, std::move(entries));
            const std::size_t parts = large->entries.divide(PartSize);
            large->partsLeft.store(parts, std::memory_order_relaxed);
            std::vector<Task> tasks(parts);
            for (std::size_t part = 0; part < parts; ++part) {
                tasks[part].large = large;
                tasks[part].part = part;
            }
            m_tasks.push(tasks);
        } catch (const UnreadableFolder&) {
            // Left to the walk, which reports it.
        }
    }

    void readPart(Task& task)
    {
        const std::shared_ptr<LargeFolder> large = std::move(task.large);
        large->entries.judgePart(task.part);
        if (large->partsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1)
            finish(large->path, large->identity, large->level, std::move(large->folder), large->entries.finish());
    }

    // Keeps the listing, and reads on below it. The folder is taken by
    // value: the caller's hold on it, and so maybe its descriptor, ends here.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    void finish(const std::string& path, const FolderIdentity& identity, std::int64_t level, std::shared_ptr<SharedFolder> folder,
                DirectoryListing read)
    {
        const auto listing = std::make_shared<const DirectoryListing>(std::move(read));
        {
            const std::lock_guard lock(m_mutex);
            m_folders.insert_or_assign(path, ReadAheadFolder{identity, listing});
        }
        // A folder whose subfolders must wait keeps its descriptor open, so
        // the open ones are counted; past the budget the walk reads on.
        const bool descend = (m_levels <= 0 || level < m_levels) && !listing->subfolders.empty() && m_open.load(std::memory_order_relaxed) < m_budget;
        if (!descend)
            return;
        std::vector<Task> children;
        children.reserve(listing->subfolders.size());
        // Backwards, so that the first subfolder comes off the stack first.
        for (auto sub = listing->subfolders.rbegin(); sub != listing->subfolders.rend(); ++sub)
            children.push_back({folder, ChildPath(path, sub->name), sub->name, sub->identity, level + 1, nullptr, 0});
        m_tasks.push(children);
    }

    std::int64_t m_levels;
    bool m_withFigures;
    int m_budget;
    const ReadingWatch& m_watch;
    std::atomic<bool> m_stopped{false};
    bool m_stableInodes = true; // set before the threads start
    std::atomic<int> m_open{0};
    TaskStack<Task> m_tasks;
    std::mutex m_mutex;
    ReadAheadFolders m_folders;
};

} // namespace

unsigned TreeReadAhead::DefaultThreads()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    unsigned cores = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? static_cast<unsigned>(CPU_COUNT(&cpus)) : std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, MaxThreads);
}

ReadAheadFolders TreeReadAhead::Read(int top, const std::string& path, std::int64_t levels, unsigned threads, bool withFigures,
                                     const ReadingWatch& watch)
{
    Reading reading(levels, withFigures, watch);
    reading.start(top, path);
    {
        // With a pause the calling thread only waits and pauses, so the pool
        // takes its share as well.
        const unsigned others = watch.pause ? std::max(threads, 1u) : threads - 1;
        std::vector<std::jthread> pool;
        for (unsigned i = 0; i < others; ++i) {
            try {
                pool.emplace_back([&reading] { reading.work(); });
            } catch (const std::system_error&) {
                break; // fewer threads, or the calling one alone
            }
        }
        if (watch.pause && !pool.empty()) {
            while (!reading.tasks().waitUntilAllDone(ReadingWatch::PauseInterval)) {
                if (!reading.stopped() && !watch.pause())
                    reading.stop();
            }
        } else {
            reading.work();
        }
    }
    if (reading.stopped())
        throw Stopped{};
    return reading.take();
}

} // namespace corvasel
