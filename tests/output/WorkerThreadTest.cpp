// The start of every thread beside the run: named, deaf to signals while
// the caller's own mask stays as it was, ended by its owner's stop; and,
// where the system has no thread to spare, an answer the caller acts on.
#include "base/WorkerThread.h"
#include "ThreadProbes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace corvasel {
namespace {

using test::StopSignalsBlockedHere;
using test::ThisThreadName;

// What the body saw of its thread.
struct Seen {
    std::string name;
    bool signalsBlocked = false;
    bool stopped = false;
    std::thread::id thread;
};

TEST(WorkerThreadTest, RunsTheBodyOnANamedThreadThatTakesNoSignalUntilItsOwnerStopsIt)
{
    struct Case {
        const char* name;
        const char* shown; // the kernel keeps 15 characters
    };
    for (const Case& c : {Case{"corvasel-index", "corvasel-index"}, Case{"corvasel-a-long-name", "corvasel-a-long"}}) {
        SCOPED_TRACE(c.name);
        Seen seen;
        std::mutex mutex;
        std::condition_variable_any started;
        bool running = false;
        std::optional<std::jthread> thread = StartWorkerThread(c.name, [&](const std::stop_token& stop) {
            std::unique_lock lock(mutex);
            seen = {ThisThreadName(), StopSignalsBlockedHere(), false, std::this_thread::get_id()};
            running = true;
            started.notify_all();
            // Ends only when its owner asks.
            started.wait(lock, stop, [] { return false; });
            seen.stopped = stop.stop_requested();
        });
        ASSERT_TRUE(thread.has_value());
        {
            std::unique_lock lock(mutex);
            started.wait(lock, [&] { return running; });
        }
        EXPECT_FALSE(StopSignalsBlockedHere()) << "the caller's own mask is as it was";
        thread.reset();
        EXPECT_EQ(seen.name, c.shown);
        EXPECT_TRUE(seen.signalsBlocked) << "a stop signal must reach the run's own thread";
        EXPECT_TRUE(seen.stopped) << "destroying the thread asks it to stop";
        EXPECT_NE(seen.thread, std::this_thread::get_id());
    }
}

TEST(WorkerThreadTest, WithNoThreadToSpareGivesNoneAndNeverCallsTheBody)
{
    const std::string failure = test::WithNoThreadToSpare([] {
        bool called = false;
        const std::optional<std::jthread> thread = StartWorkerThread("corvasel-test", [&called](const std::stop_token&) { called = true; });
        if (thread)
            return std::string("a thread was started");
        if (called)
            return std::string("the body was called");
        if (StopSignalsBlockedHere())
            return std::string("the caller's mask was not given back");
        return std::string();
    });
    EXPECT_EQ(failure, "");
}

} // namespace
} // namespace corvasel
