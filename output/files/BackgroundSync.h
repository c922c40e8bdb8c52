#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace corvasel {

// Puts a large file's content on the disk while more of it is still being
// written, on a thread of its own, so that the sync before the file's rename
// waits only for the last part: a device that flushes its cache slowly costs
// the run almost nothing. Each time another Threshold bytes have been
// written the thread syncs the file's data once; requests that come while it
// syncs are taken together.
//
// An error of a sync made here is reported by finish(): the kernel tells it
// once, so the final sync would not see it again.
class BackgroundSync {
public:
    static constexpr std::size_t Threshold = std::size_t(2) << 20;
    // What ps and debuggers call its thread.
    static constexpr const char* ThreadName = "corvasel-sync";

    BackgroundSync() = default;
    ~BackgroundSync();
    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;

    // Counts bytes just written to fd; asks for a sync when enough have come.
    // fd stays open and the same until finish().
    void written(int fd, std::size_t bytes);

    // Waits for a sync under way, ends the thread and gives the first error
    // of its syncs (an errno value), or 0.
    int finish();

private:
    void start(int fd);
    void run(const std::stop_token& stop);

    std::size_t m_unsynced = 0;
    bool m_unavailable = false;
    int m_fd = -1;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::uint64_t m_requested = 0;        // guarded by m_mutex
    std::uint64_t m_synced = 0;           // guarded by m_mutex
    int m_error = 0;                      // guarded by m_mutex
    std::optional<std::jthread> m_thread; // last: ends before the rest goes
};

} // namespace corvasel
