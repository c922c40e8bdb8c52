/*
 * Counts the files below a folder by letting several threads take folders from one shared stack
 * and add their totals to an atomic sum. The calling thread queues the top folder, starts the
 * workers and waits; each subfolder found is queued in turn or counted on the spot. The first
 * exception, from a worker or from yield, is kept, empties the stack and is rethrown once the
 * workers have joined.
 */
#include "PooledEntryCount.h"

#include "ReadingWatch.h"
#include "SharedFolder.h"

#include <system_error>
#include <thread>
#include <vector>

namespace corvasel {

PooledEntryCount::PooledEntryCount(const EntryCountRules& rules, dev_t device)
    : m_folderCount(rules, device)
    , m_budget(static_cast<std::size_t>(DescriptorBudget()))
{
}

std::int64_t PooledEntryCount::count(FileHandle top, unsigned threads, const std::function<void()>& yield)
{
    if (yield)
        yield();
    Task first{std::move(top), CountedPlace{}};
    // Must be queued before a worker starts: pop returns false on an empty stack with nobody busy,
    // so an early worker would quit at once.
    m_tasks.pushWithin(first, 1);
    {
        std::vector<std::jthread> pool;
        for (unsigned i = 0; i < threads; ++i) {
            try {
                pool.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break; // fewer threads
            }
        }
        if (pool.empty())
            work(); // no thread to be had: the calling one counts, with no yield meanwhile
        else
            waitYielding(yield);
    }
    // The pool's scope has joined its threads by now, so the failure and the sum are final.
    const std::lock_guard lock(m_failureMutex);
    if (m_failure)
        std::rethrow_exception(m_failure);
    return m_files.load(std::memory_order_relaxed);
}

void PooledEntryCount::waitYielding(const std::function<void()>& yield)
{
    try {
        while (!m_tasks.waitUntilAllDone(ReadingWatch::PauseInterval)) {
            if (yield && !stopping())
                yield();
        }
    } catch (...) {
        fail(std::current_exception());
    }
}

void PooledEntryCount::work()
{
    Task task;
    while (m_tasks.pop(task)) {
        try {
            if (!stopping())
                m_files.fetch_add(countFolder(task.folder.get(), task.place), std::memory_order_relaxed);
        } catch (...) {
            fail(std::current_exception()); // out of memory: the count is not to be trusted
        }
        // Lets go of the folder's handle before the task is reported done.
        task = Task();
        m_tasks.done();
    }
}

std::int64_t PooledEntryCount::countFolder(int fd, const CountedPlace& place)
{
    std::int64_t below = 0;
    const auto enterFolder = [this, &below](FileHandle&& folder, CountedPlace&& subfolder) { enter(std::move(folder), std::move(subfolder), below); };
    const std::int64_t own = m_folderCount.read(fd, place, enterFolder, [this] { return stopping(); });
    return own + below;
}

// A subfolder waits for a free thread, or, with the budget's worth of them
// waiting already, is read here.
void PooledEntryCount::enter(FileHandle&& folder, CountedPlace&& place, std::int64_t& below)
{
    Task task{std::move(folder), std::move(place)};
    // A refused push leaves the task intact, so its folder can still be read here.
    if (!m_tasks.pushWithin(task, m_budget))
        below += countFolder(task.folder.get(), task.place);
}

void PooledEntryCount::fail(std::exception_ptr failure)
{
    {
        const std::lock_guard lock(m_failureMutex);
        if (!m_failure)
            m_failure = std::move(failure);
    }
    stop();
}

void PooledEntryCount::stop()
{
    // Set before the clear: a subfolder that a busy worker queues afterwards is still popped, but
    // not counted.
    m_stopped.store(true, std::memory_order_relaxed);
    m_tasks.clear();
}

} // namespace corvasel
