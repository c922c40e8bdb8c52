// The part files of a split page, written on a thread beside the walk: in
// the order handed over, in Big5, within a bound of bytes that never leaves
// the walk waiting for ever; a write's error comes back on the walk's thread
// as it was thrown; a stop drops what waits; the thread never asks the run.
#include "output/page/Big5.h"
#include "output/files/OutputFolder.h"
#include "output/parts/PartFolder.h"
#include "output/parts/PartWriter.h"
#include "ThreadProbes.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <vector>

namespace corvasel {
namespace {

using test::CallerStop;
using test::Exists;
using test::FolderEntries;
using test::ReadFile;
using test::TempTree;

// Waits, without a deadline, until the condition holds.
template<class Condition> void WaitUntil(Condition condition)
{
    while (!condition())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// What a sink was given, and where it ran.
struct Written {
    std::string fileName;
    std::string bytes;
    std::thread::id thread;
    bool signalsBlocked = false;
};

bool StopSignalsBlockedHere()
{
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return ::sigismember(&mask, SIGINT) == 1 && ::sigismember(&mask, SIGTERM) == 1 && ::sigismember(&mask, SIGHUP) == 1;
}

// A sink that keeps what it is given; the first part can be held back.
class RecordingSink {
public:
    PartWriter::Sink sink()
    {
        return [this](const std::string& fileName, std::string_view bytes, const StopCheck& stop) {
            if (m_holdFirst && m_calls++ == 0) {
                m_firstTaken = true;
                WaitUntil([&] { return m_released.load() || stop(); });
                m_stoppedWhileHeld = stop();
            }
            if (fileName == m_failing)
                throw std::system_error(ENOSPC, std::generic_category(), "cannot write " + fileName);
            const std::lock_guard lock(m_mutex);
            m_written.push_back({fileName, std::string(bytes), std::this_thread::get_id(), StopSignalsBlockedHere()});
        };
    }

    void holdFirst() { m_holdFirst = true; }
    void failOn(const std::string& fileName) { m_failing = fileName; }
    void release() { m_released = true; }
    bool firstTaken() const { return m_firstTaken; }
    bool stoppedWhileHeld() const { return m_stoppedWhileHeld; }
    std::vector<Written> written() const
    {
        const std::lock_guard lock(m_mutex);
        return m_written;
    }

private:
    bool m_holdFirst = false;
    std::string m_failing;
    int m_calls = 0; // on the writer's thread only
    std::atomic<bool> m_firstTaken{false};
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_stoppedWhileHeld{false};
    mutable std::mutex m_mutex;
    std::vector<Written> m_written;
};

std::vector<std::string> FileNames(const std::vector<Written>& written)
{
    std::vector<std::string> names;
    for (const Written& part : written)
        names.push_back(part.fileName);
    return names;
}

std::string PartName(int i) { return std::to_string(i) + ".js"; }

TEST(PartWriterTest, WritesInTheOrderHandedOverInBig5OnAThreadThatTakesNoSignal)
{
    RecordingSink recorder;
    CallerStop callerStop;
    std::vector<std::string> names, texts;
    {
        // A bound of a dozen parts: the queue fills and empties.
        PartWriter writer(recorder.sink(), callerStop.check(), 512);
        for (int i = 0; i < 400; ++i) {
            names.push_back(PartName(i));
            texts.push_back("insDoc(aux1, gLnk(\"B\", \"中文 " + std::to_string(i) + "\"))\r\n");
            writer.write(names.back(), texts.back());
        }
        writer.finish();
        EXPECT_LE(writer.peakQueuedBytes(), 512u);
    }
    const std::vector<Written> written = recorder.written();
    ASSERT_EQ(FileNames(written), names);
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i].bytes, EncodeBig5(texts[i])) << written[i].fileName;
        EXPECT_NE(written[i].thread, std::this_thread::get_id()) << written[i].fileName;
        EXPECT_TRUE(written[i].signalsBlocked) << "a stop signal must reach the walk's thread";
    }
    EXPECT_FALSE(StopSignalsBlockedHere()) << "the caller's own mask is as it was";
    EXPECT_EQ(callerStop.calls(), 0);
}

TEST(PartWriterTest, PartsGoToTheirFilesInTheFolder)
{
    TempTree tree;
    const OutputFolder folder(tree.root() + "/", {});
    PartFolder parts(folder, "page");
    {
        PartWriter writer(parts);
        writer.write("1.js", "treePart(1, 0, 1, function () {\r\n中文\r\n})\r\n");
        writer.write("1.1.js", "");
        writer.finish();
        EXPECT_EQ(ReadFile(tree.path(parts.name() + "/1.js")), EncodeBig5("treePart(1, 0, 1, function () {\r\n中文\r\n})\r\n"));
    }
    EXPECT_EQ(FolderEntries(tree.path(parts.name())), (std::vector<std::string>{"1.1.js", "1.js"}));
    EXPECT_EQ(ReadFile(tree.path(parts.name() + "/1.1.js")), "");
}

// The hand-off waits while the parts not yet written hold the bound, and
// goes on as soon as the one under way is done.
TEST(PartWriterTest, HandOffWaitsWhileTheBoundIsHeld)
{
    RecordingSink recorder;
    recorder.holdFirst();
    CallerStop callerStop;
    PartWriter writer(recorder.sink(), callerStop.check(), 10);
    std::atomic<int> handedOver{0};
    std::thread walk([&] {
        for (int i = 0; i < 6; ++i) {
            writer.write(PartName(i), "1");
            ++handedOver;
        }
    });
    WaitUntil([&] { return writer.handOffsThatWaited() > 0 || handedOver == 6; });
    // A part holds 5 bytes, its name's and its text's. 0.js is held, 1.js
    // waits beside it, 2.js would pass the bound.
    EXPECT_EQ(handedOver.load(), 2) << "the bound did not stop the hand-offs";
    EXPECT_LE(writer.peakQueuedBytes(), 10u);
    recorder.release();
    walk.join();
    writer.finish();
    EXPECT_EQ(FileNames(recorder.written()), (std::vector<std::string>{"0.js", "1.js", "2.js", "3.js", "4.js", "5.js"}));
    EXPECT_LE(writer.peakQueuedBytes(), 10u);
}

// A part larger than the whole bound is taken alone, never waited for ever.
TEST(PartWriterTest, PartLargerThanTheBoundIsTakenAlone)
{
    RecordingSink recorder;
    CallerStop callerStop;
    PartWriter writer(recorder.sink(), callerStop.check(), 8);
    const std::string large(1000, 'x');
    writer.write("a.js", large);
    writer.write("b.js", "1234");
    writer.write("c.js", large);
    writer.finish();
    EXPECT_EQ(FileNames(recorder.written()), (std::vector<std::string>{"a.js", "b.js", "c.js"}));
    EXPECT_EQ(writer.peakQueuedBytes(), large.size() + 4);
}

// The error a write meets on the writer's thread, against the very one the
// same write throws on the caller's: same type, same text, same code.
struct FailureCase {
    const char* title;
    std::string failingText;
    friend void PrintTo(const FailureCase& value, std::ostream* out) { *out << value.title; }
};

class PartWriterFailureTest : public testing::TestWithParam<FailureCase> {
protected:
    // "2.js" is there already: creating it again fails.
    void SetUp() override { m_parts.write("2.js", "earlier"); }

    // What the caller's own thread meets writing the failing part.
    std::exception_ptr failureHere() const
    {
        try {
            std::string bytes;
            AppendBig5(bytes, GetParam().failingText);
            m_parts.write("2.js", bytes);
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    TempTree m_tree;
    OutputFolder m_folder{m_tree.root() + "/", {}};
    PartFolder m_parts{m_folder, "page"};
};

void ExpectSameFailure(const std::exception_ptr& expected, const std::function<void()>& call, const char* where)
{
    ASSERT_TRUE(expected);
    try {
        std::rethrow_exception(expected);
    } catch (const std::exception& wanted) {
        try {
            call();
            ADD_FAILURE() << where << " threw nothing; expected " << wanted.what();
        } catch (const std::exception& got) {
            EXPECT_EQ(typeid(got), typeid(wanted)) << where;
            EXPECT_STREQ(got.what(), wanted.what()) << where;
            const auto* gotCode = dynamic_cast<const std::system_error*>(&got);
            const auto* wantedCode = dynamic_cast<const std::system_error*>(&wanted);
            if (wantedCode && gotCode) {
                EXPECT_EQ(gotCode->code(), wantedCode->code()) << where;
            }
        }
    }
}

TEST_P(PartWriterFailureTest, ErrorComesBackOnTheCallersThreadAtTheNextHandOffAndAtTheEnd)
{
    const std::exception_ptr expected = failureHere();
    {
        // Each part fills the bound: a hand-off waits until the one before
        // it is done, so the failure is known by the time 3.js is handed over.
        PartWriter writer(m_parts, 8);
        writer.write("1.js", "12345678");
        writer.write("2.js", GetParam().failingText);
        ExpectSameFailure(
            expected, [&] { writer.write("3.js", "12345678"); }, "the next hand-off");
        ExpectSameFailure(
            expected, [&] { writer.finish(); }, "finish");
    }
    EXPECT_TRUE(Exists(m_tree.path(m_parts.name() + "/1.js")));
    EXPECT_FALSE(Exists(m_tree.path(m_parts.name() + "/3.js"))) << "nothing after the failure is written";
    EXPECT_EQ(ReadFile(m_tree.path(m_parts.name() + "/2.js")), "earlier");
}

INSTANTIATE_TEST_SUITE_P(Failures, PartWriterFailureTest,
                         testing::Values(FailureCase{"FileThatCannotBeCreated", "12345678"},
                                         FailureCase{"TextThatBig5CannotCarry", std::string("bad \xFF byte")}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.title; });

// Parts handed over before the failure was known are dropped: the run fails
// with the first error, as it would have stopped there.
TEST(PartWriterTest, NothingAfterAFailedPartIsWritten)
{
    RecordingSink recorder;
    recorder.holdFirst();
    recorder.failOn("1.js");
    CallerStop callerStop;
    PartWriter writer(recorder.sink(), callerStop.check());
    for (int i = 0; i < 4; ++i)
        writer.write(PartName(i), "text");
    recorder.release();
    EXPECT_THROW(writer.finish(), std::system_error);
    EXPECT_EQ(FileNames(recorder.written()), std::vector<std::string>{"0.js"});
}

TEST(PartWriterTest, StopDropsWhatWaitsAndEndsThePartUnderWay)
{
    RecordingSink recorder;
    recorder.holdFirst();
    CallerStop callerStop;
    auto writer = std::make_unique<PartWriter>(recorder.sink(), callerStop.check());
    for (int i = 0; i < 5; ++i)
        writer->write(PartName(i), "text");
    WaitUntil([&] { return recorder.firstTaken(); });
    // The run is stopped: the writer goes with it, and is not released.
    writer.reset();
    EXPECT_TRUE(recorder.stoppedWhileHeld()) << "the part under way is told to stop";
    EXPECT_EQ(FileNames(recorder.written()), std::vector<std::string>{"0.js"});
    EXPECT_EQ(callerStop.calls(), 0) << "the writer's thread never asks the run";
}

} // namespace
} // namespace corvasel
