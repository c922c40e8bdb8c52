// The queue that carries work to a thread beside the run: done in order on
// a named thread deaf to signals; a hand-off waits while the bound is held;
// the first error comes back on the caller's thread and nothing after it is
// done; destroying it drops what waits; without a thread the caller does the
// work itself, in order, at each hand-off.
#include "base/BoundedQueueWorker.h"
#include "ThreadProbes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace corvasel {
namespace {

using test::StopSignalsBlockedHere;
using test::ThisThreadName;
using test::WaitUntil;

constexpr const char* ThreadName = "corvasel-queue";

// An item: its number, and a share of something whose other owners the test
// counts, to see that the worker let go of it.
struct Item {
    int number = 0;
    std::shared_ptr<int> held;
};

// The error the work throws for a failing item, with where it was thrown.
struct WorkFailure : std::runtime_error {
    WorkFailure(int number, std::thread::id where)
        : std::runtime_error("item " + std::to_string(number) + " failed")
        , thread(where)
    {
    }
    std::thread::id thread;
};

// What the work was given, and where it ran.
struct Done {
    int number = 0;
    std::thread::id thread;
    std::string threadName;
    bool signalsBlocked = false;
};

// The work: records each item; asks the stop check it is given once for
// each; holds the first until released (or until the worker is stopped);
// fails on one number.
class RecordingWork {
public:
    BoundedQueueWorker<Item>::Work work()
    {
        return [this](Item& item, const StopCheck& stop) {
            stop();
            if (m_holdFirst && !m_firstTaken.exchange(true)) {
                WaitUntil([&] { return m_released.load() || stop(); });
                m_stoppedWhileHeld = stop();
            }
            {
                const std::lock_guard lock(m_mutex);
                m_started.push_back(item.number);
            }
            if (item.number == m_failing)
                throw WorkFailure(item.number, std::this_thread::get_id());
            const std::lock_guard lock(m_mutex);
            m_done.push_back({item.number, std::this_thread::get_id(), ThisThreadName(), StopSignalsBlockedHere()});
        };
    }

    void holdFirst() { m_holdFirst = true; }
    void failOn(int number) { m_failing = number; }
    void release() { m_released = true; }
    bool firstTaken() const { return m_firstTaken; }
    bool stoppedWhileHeld() const { return m_stoppedWhileHeld; }
    std::vector<Done> done() const
    {
        const std::lock_guard lock(m_mutex);
        return m_done;
    }
    std::vector<int> started() const
    {
        const std::lock_guard lock(m_mutex);
        return m_started;
    }

private:
    bool m_holdFirst = false;
    int m_failing = -1;
    std::atomic<bool> m_firstTaken{false};
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_stoppedWhileHeld{false};
    mutable std::mutex m_mutex;
    std::vector<Done> m_done;
    std::vector<int> m_started;
};

// The caller's own stop check; on a thread of its own the work never asks it.
class CallerStop {
public:
    StopCheck check()
    {
        return [this] {
            ++m_calls;
            return false;
        };
    }
    int calls() const { return m_calls; }

private:
    std::atomic<int> m_calls{0};
};

std::vector<int> Numbers(const std::vector<Done>& done)
{
    std::vector<int> numbers;
    for (const Done& item : done)
        numbers.push_back(item.number);
    return numbers;
}

std::vector<int> UpTo(int count)
{
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back(i);
    return numbers;
}

TEST(BoundedQueueWorkerTest, DoesTheItemsInTheOrderHandedOverOnANamedThreadThatTakesNoSignal)
{
    RecordingWork recorder;
    CallerStop callerStop;
    {
        BoundedQueueWorker<Item> worker(ThreadName, 5, recorder.work(), callerStop.check());
        EXPECT_TRUE(worker.threaded());
        for (int i = 0; i < 300; ++i)
            worker.handOver({i, nullptr}, 1);
        worker.finish();
        EXPECT_EQ(Numbers(recorder.done()), UpTo(300)) << "all done once finish() returns";
        EXPECT_LE(worker.peakQueuedCost(), 5u);
        // More may come after a finish.
        worker.handOver({300, nullptr}, 1);
        worker.finish();
    }
    const std::vector<Done> done = recorder.done();
    ASSERT_EQ(Numbers(done), UpTo(301));
    for (const Done& item : done) {
        SCOPED_TRACE(item.number);
        EXPECT_NE(item.thread, std::this_thread::get_id());
        EXPECT_EQ(item.thread, done.front().thread) << "one thread does them all";
        EXPECT_EQ(item.threadName, ThreadName);
        EXPECT_TRUE(item.signalsBlocked) << "a stop signal must reach the caller's thread";
    }
    EXPECT_FALSE(StopSignalsBlockedHere()) << "the caller's own mask is as it was";
    EXPECT_EQ(callerStop.calls(), 0) << "the thread never asks the caller";
}

// While the first item is held, hand-offs go on until the next one would
// pass the bound; that one waits. An item costlier than the whole bound is
// taken alone.
struct BoundCase {
    const char* title;
    std::size_t bound;
    std::vector<std::size_t> costs;
    int handedOverWhileHeld;
    std::size_t peak;
    friend void PrintTo(const BoundCase& value, std::ostream* out) { *out << value.title; }
};

class BoundedQueueWorkerBoundTest : public testing::TestWithParam<BoundCase> {};

TEST_P(BoundedQueueWorkerBoundTest, HandOffWaitsWhileTheBoundIsHeld)
{
    const BoundCase& c = GetParam();
    RecordingWork recorder;
    recorder.holdFirst();
    CallerStop callerStop;
    BoundedQueueWorker<Item> worker(ThreadName, c.bound, recorder.work(), callerStop.check());
    std::atomic<int> handedOver{0};
    std::thread producer([&] {
        for (std::size_t i = 0; i < c.costs.size(); ++i) {
            worker.handOver({static_cast<int>(i), nullptr}, c.costs[i]);
            ++handedOver;
        }
    });
    WaitUntil([&] { return worker.handOffsThatWaited() > 0 || handedOver == static_cast<int>(c.costs.size()); });
    EXPECT_EQ(handedOver.load(), c.handedOverWhileHeld) << "the bound did not stop the hand-offs";
    EXPECT_EQ(worker.handOffsThatWaited(), 1u);
    EXPECT_TRUE(recorder.done().empty());
    recorder.release();
    producer.join();
    worker.finish();
    EXPECT_EQ(Numbers(recorder.done()), UpTo(static_cast<int>(c.costs.size())));
    EXPECT_EQ(worker.peakQueuedCost(), c.peak);
}

INSTANTIATE_TEST_SUITE_P(Bounds, BoundedQueueWorkerBoundTest,
                         testing::Values(BoundCase{"ThreeOfThreeFit", 10, {3, 3, 3, 3, 3}, 3, 9}, BoundCase{"TheBoundItselfFits", 8, {4, 4, 4}, 2, 8},
                                         BoundCase{"OneByOne", 1, {1, 1, 1}, 1, 1}, BoundCase{"CostlierThanTheBoundFirst", 8, {20, 1, 1}, 1, 20},
                                         BoundCase{"CostlierThanTheBoundLater", 8, {1, 20, 1}, 1, 20}),
                         [](const testing::TestParamInfo<BoundCase>& info) { return info.param.title; });

// A bound of one item: each hand-off waits until the item before it is
// done, so the failure is known when the next comes.
TEST(BoundedQueueWorkerTest, FirstErrorComesBackOnTheCallersThreadAtTheNextHandOffAndAtFinish)
{
    RecordingWork recorder;
    recorder.failOn(1);
    CallerStop callerStop;
    BoundedQueueWorker<Item> worker(ThreadName, 1, recorder.work(), callerStop.check());
    worker.handOver({0, nullptr}, 1);
    worker.handOver({1, nullptr}, 1);
    const auto expectTheFailure = [&](const std::function<void()>& call, const char* where) {
        try {
            call();
            ADD_FAILURE() << where << " threw nothing";
        } catch (const WorkFailure& failure) {
            EXPECT_STREQ(failure.what(), "item 1 failed") << where;
            EXPECT_NE(failure.thread, std::this_thread::get_id()) << where << ": it was thrown on the worker's thread";
        }
    };
    expectTheFailure([&] { worker.handOver({2, nullptr}, 1); }, "the next hand-off");
    expectTheFailure([&] { worker.finish(); }, "finish");
    expectTheFailure([&] { worker.handOver({3, nullptr}, 1); }, "a later hand-off");
    EXPECT_EQ(recorder.started(), (std::vector<int>{0, 1})) << "nothing after the failure is done";
    EXPECT_EQ(Numbers(recorder.done()), std::vector<int>{0});
}

// Items handed over before the failure was known are dropped, and let go.
TEST(BoundedQueueWorkerTest, ItemsWaitingBehindAFailureAreDropped)
{
    RecordingWork recorder;
    recorder.holdFirst();
    recorder.failOn(1);
    CallerStop callerStop;
    const auto held = std::make_shared<int>(0);
    BoundedQueueWorker<Item> worker(ThreadName, 100, recorder.work(), callerStop.check());
    for (int i = 0; i < 5; ++i)
        worker.handOver({i, held}, 1);
    recorder.release();
    EXPECT_THROW(worker.finish(), WorkFailure);
    EXPECT_EQ(recorder.started(), (std::vector<int>{0, 1}));
    EXPECT_EQ(held.use_count(), 1) << "the dropped items are let go";
}

TEST(BoundedQueueWorkerTest, DestroyingItDropsWhatWaitsAndStopsTheItemUnderWay)
{
    RecordingWork recorder;
    recorder.holdFirst();
    CallerStop callerStop;
    const auto held = std::make_shared<int>(0);
    auto worker = std::make_unique<BoundedQueueWorker<Item>>(ThreadName, 100, recorder.work(), callerStop.check());
    for (int i = 0; i < 5; ++i)
        worker->handOver({i, held}, 1);
    WaitUntil([&] { return recorder.firstTaken(); });
    EXPECT_FALSE(worker->stopping());
    worker.reset(); // never released
    EXPECT_TRUE(recorder.stoppedWhileHeld()) << "the item under way is told to stop";
    EXPECT_EQ(Numbers(recorder.done()), std::vector<int>{0}) << "the item under way ends, the rest is dropped";
    EXPECT_EQ(held.use_count(), 1) << "the dropped items are let go";
    EXPECT_EQ(callerStop.calls(), 0) << "the thread never asks the caller";
}

// Where no thread starts: each item is done before its hand-off returns, on
// the caller's thread with the caller's stop check; the first error is kept
// as with a thread.
TEST(BoundedQueueWorkerTest, WithoutAThreadTheCallerDoesEachItemAtItsHandOffInOrder)
{
    const std::string failure = test::WithNoThreadToSpare([] {
        RecordingWork recorder;
        recorder.failOn(3);
        int callerStops = 0;
        const StopCheck callerStop = [&callerStops] {
            ++callerStops;
            return false;
        };
        BoundedQueueWorker<Item> worker(ThreadName, 1, recorder.work(), callerStop);
        if (worker.threaded())
            return std::string("a thread was started");
        for (int i = 0; i < 3; ++i) {
            worker.handOver({i, nullptr}, 1000);
            if (Numbers(recorder.done()) != UpTo(i + 1))
                return "item " + std::to_string(i) + " was not done at its hand-off";
            if (callerStops != i + 1)
                return std::string("the work is not given the caller's stop check");
        }
        const std::vector<Done> done = recorder.done();
        for (const Done& item : done) {
            if (item.thread != std::this_thread::get_id() || item.signalsBlocked)
                return std::string("an item was not done on the caller's thread, as it is");
        }
        const auto failureOf = [](const std::function<void()>& call) -> std::string {
            try {
                call();
            } catch (const WorkFailure& thrown) {
                return thrown.what();
            }
            return "nothing";
        };
        if (const std::string thrown = failureOf([&] { worker.handOver({3, nullptr}, 1); }); thrown != "item 3 failed")
            return "the failing item's own hand-off threw " + thrown;
        if (const std::string thrown = failureOf([&] { worker.handOver({4, nullptr}, 1); }); thrown != "item 3 failed")
            return "the next hand-off threw " + thrown;
        if (const std::string thrown = failureOf([&] { worker.finish(); }); thrown != "item 3 failed")
            return "finish threw " + thrown;
        if (recorder.started() != std::vector<int>{0, 1, 2, 3})
            return std::string("an item after the failure was done");
        return std::string();
    });
    EXPECT_EQ(failure, "");
}

} // namespace
} // namespace corvasel
