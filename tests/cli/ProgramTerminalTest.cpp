// The progress line of `corvasel convert`: on standard error when it is a
// terminal (a pseudo-terminal here), never when it is a file or with --quiet.

#include "ProgramFixture.h"
#include "TerminalText.h"

#include <algorithm>

namespace corvasel::test {
namespace {

// The escape sequence that erases from the cursor to the end of the line. Behind a frame's text it
// wipes what a longer earlier frame left over; straight after a carriage return it clears the
// whole line.
const std::string EraseToEnd = "\x1b[K";

// The terminal turns each line end into CR LF; the frames use CR alone.
std::string WithPlainLineEnds(std::string text)
{
    // The search goes on at the LF just put in, which cannot begin another pair, so the loop
    // always ends. A CR without LF stays, since the frames depend on it.
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, "\n");
    return text;
}

// What each carriage return starts, without the erase at its end.
std::vector<std::string> Frames(const std::string& terminal)
{
    std::vector<std::string> frames;
    // Text before the first CR belongs to no frame and is dropped; without a CR the result is
    // empty.
    std::size_t start = terminal.find('\r');
    while (start != std::string::npos) {
        const std::size_t next = terminal.find('\r', start + 1);
        // For "\rab\x1b[K\r\x1b[K" the first frame is cut as "ab\x1b[K" and shortened to "ab"; the
        // second is the erase alone and becomes "". The last frame runs to the end of the text.
        std::string frame = terminal.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1);
        if (frame.ends_with(EraseToEnd))
            frame.resize(frame.size() - EraseToEnd.size());
        frames.push_back(frame);
        start = next;
    }
    return frames;
}

class ProgramTerminalTest : public ProgramFixture {
protected:
    // The terminal's raw bytes come back in the result's err, while out stays separate. The page
    // name is relative to the work folder.
    ProgramResult convertInTerminal(const std::vector<std::string>& options, int columns) const
    {
        std::vector<std::string> arguments{"convert"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(tree());
        arguments.push_back("out/page");
        return m_program.runInTerminal(arguments, work(), columns);
    }
};

TEST_F(ProgramTerminalTest, ShowsCountingThenTheBarAndClearsTheLine)
{
    makeSmallTree();
    const ProgramResult result = convertInTerminal({}, 100);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, CountAndPage(3, "out/page.html"));

    const std::string& terminal = result.err;
    EXPECT_EQ(terminal.find('\n'), std::string::npos) << "the line is redrawn in place";
    EXPECT_TRUE(terminal.ends_with("\r" + EraseToEnd)) << "the line is cleared at the end";

    const std::vector<std::string> frames = Frames(terminal);
    // At least three: the counting, the bar and the clearing frame.
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames.front(), "檔案計算中...... 1 folder");
    // The first file listed starts the bar (the deepest folder's file comes first).
    const auto bar = std::find_if(frames.begin(), frames.end(), [](const std::string& f) { return f.starts_with("["); });
    ASSERT_NE(bar, frames.end()) << terminal;
    // One file of three is 33%, which fills 10 of the bar's 30 cells.
    EXPECT_EQ(*bar, "[##########--------------------]   33%  1/3  c.md");
    // The closing CR and erase leave an empty frame.
    EXPECT_EQ(frames.back(), "");
}

TEST_F(ProgramTerminalTest, FramesFitANarrowTerminal)
{
    makeSmallTree();
    m_tree.file("tree/a very long file name that cannot fit into a narrow terminal line.txt");
    for (const int columns : {20, 40, 60}) {
        const ProgramResult result = convertInTerminal({}, columns);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::string> frames = Frames(result.err);
        ASSERT_FALSE(frames.empty());
        // Strictly less, so the last column stays free and the cursor cannot wrap. Width counts
        // cells, not bytes: "檔案計算中...... 1 folder" takes 10 + 6 + 9 = 25 cells, too many for 20
        // columns.
        for (const std::string& frame : frames)
            EXPECT_LT(DisplayWidth(frame), columns) << columns << ": " << frame;
    }
}

TEST_F(ProgramTerminalTest, QuietShowsNothingAtAll)
{
    makeSmallTree();
    for (const char* quiet : {"-q", "--quiet"}) {
        const ProgramResult result = convertInTerminal({quiet}, 100);
        EXPECT_EQ(result.exitCode, 0) << quiet;
        EXPECT_EQ(result.err, "") << quiet;
        EXPECT_EQ(result.out, "") << quiet;
    }
}

TEST_F(ProgramTerminalTest, NothingWhenStandardErrorIsAFile)
{
    // 20 folders of 50 files give the 1000 counted below.
    for (int folder = 0; folder < 20; ++folder) {
        for (int file = 0; file < 50; ++file)
            m_tree.file("tree/d" + std::to_string(folder) + "/f" + std::to_string(file) + ".txt");
    }
    const ProgramResult result = convert({}, "out/page");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, CountAndPage(1000, "out/page.html"));
}

TEST_F(ProgramTerminalTest, FailureClearsTheLineBeforeTheMessage)
{
    makeSmallTree();
    fillTheDiskForThePage();
    const ProgramResult result = convertInTerminal({}, 100);
    EXPECT_EQ(result.exitCode, 1);
    // The message ends its lines with LF, which the terminal has turned into CR LF; the expected
    // text below has plain LF.
    const std::string terminal = WithPlainLineEnds(result.err);
    EXPECT_TRUE(terminal.starts_with("\r檔案計算中...... 1 folder" + EraseToEnd)) << terminal;
    // The erase must come directly before the message, or remains of the progress line would stand
    // behind its text.
    const auto message = terminal.find("\r" + EraseToEnd + "此路徑無法寫入!!\ncorvasel: ");
    EXPECT_NE(message, std::string::npos) << terminal;
    EXPECT_TRUE(terminal.ends_with("\n"));
}

} // namespace
} // namespace corvasel::test
