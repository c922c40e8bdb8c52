#include "BackgroundSync.h"

#include "base/AllSignalsBlocked.h"

#include <cerrno>
#include <pthread.h>
#include <system_error>
#include <unistd.h>

namespace corvasel {

BackgroundSync::~BackgroundSync() { finish(); }

void BackgroundSync::written(int fd, std::size_t bytes)
{
    m_unsynced += bytes;
    if (m_unsynced < Threshold || m_unavailable)
        return;
    m_unsynced = 0;
    if (!m_thread.joinable())
        start(fd);
    if (!m_thread.joinable())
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
    try {
        const AllSignalsBlocked blocked;
        m_thread = std::jthread([this](const std::stop_token& stop) { run(stop); });
    } catch (const std::system_error&) {
        m_unavailable = true; // no thread to spare: the final sync does it all
    }
}

void BackgroundSync::run(const std::stop_token& stop)
{
    ::pthread_setname_np(::pthread_self(), ThreadName);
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
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    const std::lock_guard lock(m_mutex);
    return m_error;
}

} // namespace corvasel
