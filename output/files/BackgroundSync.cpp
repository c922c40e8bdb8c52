#include "BackgroundSync.h"

#include "base/WorkerThread.h"

#include <cerrno>
#include <unistd.h>

namespace corvasel {

BackgroundSync::~BackgroundSync() { finish(); }

void BackgroundSync::written(int fd, std::size_t bytes)
{
    m_unsynced += bytes;
    if (m_unsynced < Threshold || m_unavailable)
        return;
    m_unsynced = 0;
    if (!m_thread)
        start(fd);
    if (!m_thread)
        return;
    {
        const std::lock_guard lock(m_mutex);
        ++m_requested;
    }
    m_wake.notify_one();
}

void BackgroundSync::start(int fd)
{
    m_fd = fd;
    m_thread = StartWorkerThread(ThreadName, [this](const std::stop_token& stop) { run(stop); });
    if (!m_thread)
        m_unavailable = true; // no thread to spare: the final sync does it all
}

void BackgroundSync::run(const std::stop_token& stop)
{
    std::unique_lock lock(m_mutex);
    while (m_wake.wait(lock, stop, [this] { return m_requested != m_synced; })) {
        const std::uint64_t requested = m_requested;
        lock.unlock();
        const int error = ::fdatasync(m_fd) == 0 ? 0 : errno;
        lock.lock();
        if (m_error == 0)
            m_error = error;
        m_synced = requested;
    }
}

int BackgroundSync::finish()
{
    m_thread.reset(); // asks it to stop and waits for it
    const std::lock_guard lock(m_mutex);
    return m_error;
}

} // namespace corvasel
