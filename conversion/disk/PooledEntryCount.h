#pragma once

#include "FolderCount.h"
#include "TaskStack.h"
#include "base/FileHandle.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <sys/types.h>

namespace corvasel {

struct EntryCountRules;

// The cheap count read by a small pool of threads. A folder's subfolders are
// opened as its names are read, each becoming a task that holds nothing but
// its descriptor (and its path below the top where an exclusion is a path);
// when DescriptorBudget() tasks wait already, the thread that found the
// subfolder reads it itself, depth first. So the folders open stay within
// the budget plus one path down the tree for each thread, and no listing is
// kept. The host is not for other threads: the calling thread reads
// nothing, and only calls yield.
class PooledEntryCount {
public:
    PooledEntryCount(const EntryCountRules& rules, dev_t device);

    // Counts the files below the top folder open as top, with `threads`
    // threads besides the calling one. yield is called once first, then
    // about every ReadingWatch::PauseInterval until the pool is done; what
    // it throws stops the pool and leaves once every thread has ended.
    std::int64_t count(FileHandle top, unsigned threads, const std::function<void()>& yield);

private:
    struct Task {
        FileHandle folder;
        CountedPlace place;
    };

    void work();
    std::int64_t countFolder(int fd, const CountedPlace& place);
    void enter(FileHandle&& folder, CountedPlace&& place, std::int64_t& below);
    bool stopping() const { return m_stopped.load(std::memory_order_relaxed); }
    void stop();
    void fail(std::exception_ptr failure);
    void waitYielding(const std::function<void()>& yield);

    FolderCount m_folderCount;
    std::size_t m_budget;
    TaskStack<Task> m_tasks;
    std::atomic<std::int64_t> m_files{0};
    std::atomic<bool> m_stopped{false};
    std::mutex m_failureMutex;
    std::exception_ptr m_failure;
};

} // namespace corvasel
