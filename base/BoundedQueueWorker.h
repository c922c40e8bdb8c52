#pragma once

#include "FileHandle.h"
#include "WorkerThread.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

namespace corvasel {

// Does a piece of work for each item handed over, in the order handed over,
// on a thread of its own (StartWorkerThread), so that the caller goes on
// meanwhile. Each item has a cost (its bytes, or simply 1); a hand-off waits
// while the items not yet done, the one under way included, hold the bound,
// so memory stays flat however much comes. An item that costs more than the
// whole bound is taken alone, never waited for for ever.
//
// The thread never asks the caller whether to stop: the work's calls ask the
// stop check they are given, which destroying the worker sets. The first
// error of the work ends it: the items that wait are dropped, none is done
// after it, and the next hand-off and finish() throw it again on the
// caller's thread. Destroying the worker drops what waits and waits for the
// item under way.
//
// Where no thread can be started, each item is done on the caller's thread
// as it is handed over, with the caller's own stop check; the order and the
// errors are as above.
template<class Item> class BoundedQueueWorker {
public:
    // Does one item. stop is what its calls ask when a signal interrupts
    // them; a long work may ask it between two steps as well.
    using Work = std::function<void(Item& item, const StopCheck& stop)>;

    BoundedQueueWorker(const char* threadName, std::size_t bound, Work work, StopCheck callerStop)
        : m_work(std::move(work))
        , m_callerStop(std::move(callerStop))
        , m_bound(bound)
    {
        m_thread = StartWorkerThread(threadName, [this](const std::stop_token&) { run(); });
        if (!m_thread)
            m_threaded = false;
    }

    // The item under way is told to stop, and waited for; what waits is
    // dropped.
    ~BoundedQueueWorker()
    {
        m_stop.request_stop();
        m_thread.reset();
    }

    BoundedQueueWorker(const BoundedQueueWorker&) = delete;
    BoundedQueueWorker& operator=(const BoundedQueueWorker&) = delete;

    // Waits while the items not yet done hold the bound. Throws the first
    // error of the work.
    void handOver(Item item, std::size_t cost)
    {
        if (!m_threaded) {
            doHere(item);
            return;
        }
        {
            std::unique_lock lock(m_mutex);
            if (!m_error && !hasRoomFor(cost)) {
                ++m_waits;
                m_room.wait(lock, [&] { return m_error || hasRoomFor(cost); });
            }
            throwFirstError();
            m_queue.push_back({std::move(item), cost});
            ++m_unfinished;
            m_queuedCost += cost;
            m_peakCost = std::max(m_peakCost, m_queuedCost);
        }
        m_ready.notify_one();
    }

    // Waits until every item handed over is done; throws the first error of
    // the work. More may be handed over afterwards.
    void finish()
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_error || m_unfinished == 0; });
        throwFirstError();
    }

    // Whether the work is done on a thread of its own.
    bool threaded() const { return m_threaded; }
    // The stop check the work is given, for the work's own helpers.
    const StopCheck& stopCheck() const { return m_threaded ? m_threadStop : m_callerStop; }
    // Whether the worker is being destroyed: a long work may end early.
    // Never so where the work is done on the caller's thread.
    bool stopping() const { return m_stop.stop_requested(); }

    // The highest cost that waited at once, the item under way included.
    std::size_t peakQueuedCost() const
    {
        const std::lock_guard lock(m_mutex);
        return m_peakCost;
    }
    // How many hand-offs had to wait for room.
    std::size_t handOffsThatWaited() const
    {
        const std::lock_guard lock(m_mutex);
        return m_waits;
    }

private:
    struct Queued {
        Item item;
        std::size_t cost = 0;
    };

    // On the thread; ends when the worker is destroyed.
    void run()
    {
        const std::stop_token stop = m_stop.get_token();
        std::unique_lock lock(m_mutex);
        while (m_ready.wait(lock, stop, [this] { return !m_queue.empty(); }) && !stop.stop_requested()) {
            std::size_t cost = 0;
            std::exception_ptr error;
            {
                Queued next = std::move(m_queue.front());
                m_queue.pop_front();
                lock.unlock();
                cost = next.cost;
                error = doOne(next.item, m_threadStop);
            } // the item's memory goes before its room is given back
            lock.lock();
            --m_unfinished;
            m_queuedCost -= cost;
            if (error && !m_error)
                dropWhatWaits(error);
            m_room.notify_all();
        }
    }

    // No thread: the caller's alone, so nothing is locked.
    void doHere(Item& item)
    {
        throwFirstError();
        if (const std::exception_ptr error = doOne(item, m_callerStop)) {
            m_error = error;
            std::rethrow_exception(error);
        }
    }

    std::exception_ptr doOne(Item& item, const StopCheck& stop) noexcept
    {
        try {
            m_work(item, stop);
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    // Nothing after a failed item is done: the caller fails with it.
    void dropWhatWaits(const std::exception_ptr& error)
    {
        m_error = error;
        m_unfinished -= m_queue.size();
        m_queue.clear();
        m_queuedCost = 0;
    }

    bool hasRoomFor(std::size_t cost) const { return m_queuedCost == 0 || m_queuedCost + cost <= m_bound; }

    void throwFirstError() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

    const Work m_work;
    const StopCheck m_callerStop;
    const std::size_t m_bound;
    std::stop_source m_stop;
    const StopCheck m_threadStop{[this] { return m_stop.stop_requested(); }};
    bool m_threaded = true; // false from the start where no thread starts
    mutable std::mutex m_mutex;
    std::condition_variable_any m_ready;
    std::condition_variable m_room;
    std::deque<Queued> m_queue;           // guarded by m_mutex
    std::size_t m_unfinished = 0;         // guarded by m_mutex: items queued or under way
    std::size_t m_queuedCost = 0;         // guarded by m_mutex: their cost
    std::size_t m_peakCost = 0;           // guarded by m_mutex
    std::size_t m_waits = 0;              // guarded by m_mutex
    std::exception_ptr m_error;           // guarded by m_mutex, but for doHere
    std::optional<std::jthread> m_thread; // last: started once the rest is made
};

} // namespace corvasel
