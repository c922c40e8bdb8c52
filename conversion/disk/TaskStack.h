#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace corvasel {

// The tasks of a pool of threads that reads a tree, last in, first out: the
// pool goes down the tree much as the walks do, so few folders wait with
// their descriptors open. A thread that takes a task says when it is done;
// the pool has finished when no task waits and none is being done.
template<class Task> class TaskStack {
public:
    void push(std::vector<Task>& tasks)
    {
        {
            const std::lock_guard lock(m_mutex);
            for (Task& task : tasks)
                m_tasks.push_back(std::move(task));
        }
        if (tasks.size() == 1)
            m_ready.notify_one();
        else
            m_ready.notify_all();
    }

    // Pushes the task unless `limit` tasks wait already; false leaves it
    // with the caller.
    bool pushWithin(Task& task, std::size_t limit)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_tasks.size() >= limit)
                return false;
            m_tasks.push_back(std::move(task));
        }
        m_ready.notify_one();
        return true;
    }

    // Waits for a task; false when there is none left and none is being done.
    bool pop(Task& task)
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_tasks.empty() || m_busy == 0; });
        if (m_tasks.empty())
            return false;
        task = std::move(m_tasks.back());
        m_tasks.pop_back();
        ++m_busy;
        return true;
    }

    void done()
    {
        bool allDone;
        {
            const std::lock_guard lock(m_mutex);
            --m_busy;
            allDone = m_busy == 0 && m_tasks.empty();
        }
        if (allDone)
            notifyAllDone();
    }

    // Drops the tasks that wait: the reading stops.
    void clear()
    {
        bool allDone;
        {
            const std::lock_guard lock(m_mutex);
            m_tasks.clear();
            allDone = m_busy == 0;
        }
        if (allDone)
            notifyAllDone();
    }

    // True when every task is done, false when the time ran out first.
    bool waitUntilAllDone(std::chrono::milliseconds time)
    {
        std::unique_lock lock(m_mutex);
        return m_allDone.wait_for(lock, time, [this] { return m_tasks.empty() && m_busy == 0; });
    }

private:
    void notifyAllDone()
    {
        m_ready.notify_all();
        m_allDone.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    // Apart from m_ready, so that a waiter never takes a worker's wake-up.
    std::condition_variable m_allDone;
    std::vector<Task> m_tasks;
    int m_busy = 0;
};

} // namespace corvasel
