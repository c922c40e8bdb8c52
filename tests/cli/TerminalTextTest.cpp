/*
 * Pins down, with literal input and expected output, how file names are made fit for a terminal:
 * what would steer it is replaced, and what remains is measured and cut in columns, not bytes. The
 * replacement cases are a parameter table, while the width and cutting rules are plain tests.
 * Cutting depends on measuring, since a limit is a number of columns and a wide character takes
 * two.
 */
#include "TerminalText.h"

#include <gtest/gtest.h>

#include <ostream>

namespace corvasel {
namespace {

struct PrintableCase {
    const char* title;
    std::string text;
    std::string printable;

    friend void PrintTo(const PrintableCase& value, std::ostream* out) { *out << value.title; }
};

class PrintableTextTest : public testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableTextTest, ReplacesWhatATerminalWouldObey) { EXPECT_EQ(PrintableText(GetParam().text), GetParam().printable); }

INSTANTIATE_TEST_SUITE_P(Texts, PrintableTextTest,
                         testing::Values(PrintableCase{"Plain", "report-2024.txt", "report-2024.txt"},
                                         PrintableCase{"Chinese", "報告.txt", "報告.txt"}, PrintableCase{"Emoji", "a😀b", "a😀b"},
                                         PrintableCase{"ControlCharacters", "a\tb\nc\rd\x1b[2J\x7f", "a?b?c?d?[2J?"},
                                         PrintableCase{"C1Control",
                                                       "a\xc2\x9b"
                                                       "31mb",
                                                       "a?31mb"},
                                         PrintableCase{"BidiOverride",
                                                       "abc\xe2\x80\xae"
                                                       "txt.exe",
                                                       "abc?txt.exe"},
                                         PrintableCase{"LoneContinuationByte", "a\x80z", "a?z"}, PrintableCase{"Latin1Byte", "caf\xe9", "caf?"},
                                         PrintableCase{"CutSequence", "ab\xe5\xa0", "ab??"}, PrintableCase{"Overlong", "\xc0\xaf", "??"},
                                         PrintableCase{"Surrogate", "\xed\xa0\x80", "???"},
                                         PrintableCase{"BeyondUnicode", "\xf4\x90\x80\x80", "????"}),
                         [](const testing::TestParamInfo<PrintableCase>& info) { return info.param.title; });

TEST(DisplayWidthTest, CountsColumns)
{
    EXPECT_EQ(DisplayWidth(""), 0);
    EXPECT_EQ(DisplayWidth("abc"), 3);
    EXPECT_EQ(DisplayWidth("報告"), 4);
    // Five wide characters and six dots: 5 * 2 + 6 = 16.
    EXPECT_EQ(DisplayWidth("檔案計算中......"), 16);
    EXPECT_EQ(DisplayWidth("한글"), 4);
    EXPECT_EQ(DisplayWidth("ｆｕｌｌ"), 8);
    EXPECT_EQ(DisplayWidth("e\xcc\x81"), 1); // e and a combining acute accent
    EXPECT_EQ(DisplayWidth("😀"), 2);
}

TEST(FitHeadTest, KeepsTheStartThatFits)
{
    EXPECT_EQ(FitHead("abcdef", 10), "abcdef");
    EXPECT_EQ(FitHead("abcdef", 6), "abcdef");
    EXPECT_EQ(FitHead("abcdef", 4), "abcd");
    EXPECT_EQ(FitHead("報告書", 5), "報告"); // never half a wide character
    EXPECT_EQ(FitHead("abc", 0), "");
}

TEST(FitTailTest, KeepsTheEndThatFitsBehindAnEllipsis)
{
    EXPECT_EQ(FitTail("short.txt", 20), "short.txt");
    EXPECT_EQ(FitTail("short.txt", 9), "short.txt");
    EXPECT_EQ(FitTail("a-long-name.txt", 10), "...ame.txt");
    // The name takes 12 columns. The dots use 3 of the 9, and 告 with ".pdf" fills the other 6.
    EXPECT_EQ(FitTail("年度報告.pdf", 9), "...告.pdf");
    // One column less leaves 5 after the dots. 告 no longer fits whole, so the result is only 7
    // columns wide.
    EXPECT_EQ(FitTail("年度報告.pdf", 8), "....pdf");
    EXPECT_EQ(FitTail("abcdef", 3), "...");
    EXPECT_EQ(FitTail("abcdef", 2), "..");
    EXPECT_EQ(FitTail("abcdef", 0), "");
}

} // namespace
} // namespace corvasel
