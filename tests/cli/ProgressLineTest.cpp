/*
 * Checks when a progress line is drawn and what its text looks like, without a real terminal or
 * any sleeping. Timing tests change the state through countFolder() or the generating setters,
 * then call tick() with a chosen time; whatever the line decides to write reaches a callback that
 * records it. Layout tests skip that path and ask frame() for the text at a given width. The
 * expected strings fix the behaviour: a 200 ms interval between frames, and a bar of at most 30
 * cells.
 */
#include "ProgressLine.h"
#include "TerminalText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvasel {
namespace {

using namespace std::chrono_literals;
using Clock = ProgressLine::Clock;

const std::string Clear = "\r\x1b[K";

// The new frame overwrites the old one before the rest of the line is erased, so a shorter frame
// leaves no tail behind.
std::string Drawn(const std::string& frame) { return "\r" + frame + "\x1b[K"; }

// A progress line whose terminal is a list of writes, at a chosen width;
// time is whatever the test passes to tick().
class ProgressLineTest : public testing::Test {
protected:
    ProgressLineTest()
        : m_line([this](std::string_view bytes) { m_writes.emplace_back(bytes); }, [this] { return m_columns; })
    {
    }

    Clock::time_point at(Clock::duration offset) const { return m_start + offset; }

    // Must stay declared before m_line. Members are destroyed in reverse order, and the line's
    // destructor can still write its clearing sequence into this list.
    std::vector<std::string> m_writes;
    int m_columns = 80;
    // Read once per test, so the gaps between at() values are exact however slowly the test runs.
    Clock::time_point m_start = Clock::now();
    ProgressLine m_line;
};

TEST_F(ProgressLineTest, NothingBeforeTheWalksBegin)
{
    m_line.tick(at(0s));
    m_line.tick(at(10s));
    m_line.clear();
    EXPECT_EQ(m_writes, std::vector<std::string>{});
}

TEST_F(ProgressLineTest, CountingIsDrawnAtOnceThenAtMostOncePerInterval)
{
    m_line.countFolder("檔案計算中......");
    m_line.tick(at(0ms));
    m_line.countFolder("檔案計算中......");
    m_line.tick(at(50ms));
    m_line.countFolder("檔案計算中......");
    // One millisecond short of the interval that began with the frame at 0 ms, so the counts 2 and
    // 3 stay pending; the tick at 200 ms draws only the latest.
    m_line.tick(at(199ms));
    EXPECT_EQ(m_writes, std::vector<std::string>{Drawn("檔案計算中...... 1 folder")});

    m_line.tick(at(200ms));
    EXPECT_EQ(m_writes.back(), Drawn("檔案計算中...... 3 folders"));
    EXPECT_EQ(m_writes.size(), 2u);
}

TEST_F(ProgressLineTest, UnchangedStateIsNotRedrawn)
{
    m_line.countFolder("檔案計算中......");
    m_line.tick(at(0s));
    // Both later ticks are well past 200 ms, so it is the unchanged text, not the interval, that
    // holds back a write.
    m_line.tick(at(1s));
    m_line.tick(at(2s));
    EXPECT_EQ(m_writes.size(), 1u);
}

TEST_F(ProgressLineTest, GeneratingIsDrawnAtOnceEvenWithinTheInterval)
{
    m_line.countFolder("檔案計算中......");
    m_line.tick(at(0ms));
    m_line.startGenerating(2);
    m_line.setFile("a.txt");
    m_line.setDone(1);
    m_line.setPercent("50");
    m_line.tick(at(1ms));
    ASSERT_EQ(m_writes.size(), 2u);
    EXPECT_EQ(m_writes.back(), Drawn("[###############---------------]   50%  1/2  a.txt"));

    m_line.setFile("b.txt");
    m_line.setDone(2);
    m_line.setPercent("100");
    // The interval restarts with the frame drawn at 1 ms: 100 ms is too early, 201 ms is exactly
    // 200 ms later.
    m_line.tick(at(100ms));
    EXPECT_EQ(m_writes.size(), 2u);
    m_line.tick(at(201ms));
    EXPECT_EQ(m_writes.back(), Drawn("[##############################]  100%  2/2  b.txt"));
}

TEST_F(ProgressLineTest, ManyFilesWithinOneIntervalCostOneFrame)
{
    m_line.startGenerating(100000);
    for (int file = 1; file <= 100000; ++file) {
        m_line.setFile("f.txt");
        m_line.setDone(file);
        m_line.setPercent(std::to_string(file / 1000));
        m_line.tick(at(std::chrono::microseconds(file))); // 100,000 files in 0.1 s
    }
    EXPECT_EQ(m_writes.size(), 1u);
}

TEST_F(ProgressLineTest, ClearErasesTheLineOnceAndEndsIt)
{
    m_line.countFolder("檔案計算中......");
    m_line.tick(at(0s));
    m_line.clear();
    m_line.clear();
    // Clearing is final: new state and a tick long past the interval still write nothing.
    m_line.startGenerating(3);
    m_line.setDone(1);
    m_line.tick(at(5s));
    EXPECT_EQ(m_writes, (std::vector<std::string>{Drawn("檔案計算中...... 1 folder"), Clear}));
}

TEST(ProgressLineLifetimeTest, DestructionClearsADrawnLine)
{
    // Declared outside the inner scope because the line writes through this reference while it is
    // being destroyed.
    std::vector<std::string> writes;
    {
        ProgressLine line([&](std::string_view bytes) { writes.emplace_back(bytes); }, [] { return 80; });
        line.countFolder("檔案計算中......");
        line.tick(Clock::now());
    }
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes.back(), Clear);
}

TEST_F(ProgressLineTest, PercentBeforeTheFirstFileIsZero)
{
    m_line.startGenerating(4);
    EXPECT_EQ(m_line.frame(80), "[------------------------------]    0%  0/4");
}

TEST_F(ProgressLineTest, TreeThatGrewKeepsTheBarFull)
{
    m_line.startGenerating(2);
    m_line.setDone(3);
    // The percentage and the count are printed as given, even past the total; only the bar is
    // capped.
    m_line.setPercent("150");
    m_line.setFile("late.txt");
    EXPECT_EQ(m_line.frame(80), "[##############################]  150%  3/2  late.txt");
}

TEST_F(ProgressLineTest, LongNameKeepsItsEnd)
{
    m_line.startGenerating(10);
    m_line.setDone(5);
    m_line.setPercent("50");
    m_line.setFile("a-rather-long-file-name-of-a-yearly-report-2024.pdf");
    const std::string frame = m_line.frame(60);
    // The name gets what remains of 59 cells: bar 32, percentage 6, count 6 and a gap of 2 leave
    // 13, which is three dots plus the last 10 characters.
    EXPECT_EQ(frame, "[###############---------------]   50%  5/10  ...t-2024.pdf");
    EXPECT_EQ(DisplayWidth(frame), 59);
}

TEST_F(ProgressLineTest, NameCannotMoveTheCursor)
{
    m_line.startGenerating(1);
    m_line.setDone(1);
    m_line.setPercent("100");
    m_line.setFile("evil\r\x1b[2Jname\n.txt");
    // Carriage return, escape and newline each become one question mark; the printable "[2J" is
    // harmless without its escape and stays.
    EXPECT_EQ(m_line.frame(80), "[##############################]  100%  1/1  evil??[2Jname?.txt");
}

// However narrow or wide the terminal, the frame leaves its last column free.
TEST_F(ProgressLineTest, EveryWidthFits)
{
    ProgressLine counting([](std::string_view) {}, [] { return 80; });
    counting.countFolder("檔案計算中......");
    m_line.startGenerating(123456);
    m_line.setDone(61728);
    m_line.setPercent("50");
    m_line.setFile("報告-2024-最終版本.docx");
    for (int columns = 1; columns <= 120; ++columns) {
        EXPECT_LT(DisplayWidth(m_line.frame(columns)), std::max(columns, 1)) << columns;
        EXPECT_LT(DisplayWidth(counting.frame(columns)), std::max(columns, 1)) << columns;
    }
    EXPECT_EQ(m_line.frame(120), "[###############---------------]   50%  61728/123456  報告-2024-最終版本.docx");
    // The name goes first, then the bar shrinks: 39 cells less 6, 14 and 2 brackets leave 17, and
    // half of that rounds down to 8.
    EXPECT_EQ(m_line.frame(40), "[########---------]   50%  61728/123456");
    EXPECT_EQ(m_line.frame(20), " 50%  61728/123456");
}

TEST_F(ProgressLineTest, RedrawUsesTheWidthOfTheMoment)
{
    m_line.startGenerating(10);
    m_line.setDone(5);
    m_line.setPercent("50");
    m_line.setFile("x.txt");
    m_columns = 20;
    m_line.tick(at(0s));
    m_columns = 120;
    m_line.setDone(6);
    m_line.setPercent("60");
    m_line.tick(at(1s));
    // Stops the test here if a frame is missing, since the indexing below would otherwise read
    // past the end.
    ASSERT_EQ(m_writes.size(), 2u);
    EXPECT_EQ(m_writes[0], Drawn(" 50%  5/10"));
    EXPECT_EQ(m_writes[1], Drawn("[##################------------]   60%  6/10  x.txt"));
}

} // namespace
} // namespace corvasel
