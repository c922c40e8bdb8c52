/*
 * Checks which file names a pattern picks, from one table of pattern, name and expected answer.
 * Each row runs under two locales, because matching has to work on UTF-8 itself and not on what
 * the C library's current locale makes of the bytes.
 */
#include "conversion/rules/FilePattern.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace corvasel {
namespace {

struct PatternCase {
    const char* pattern;
    const char* name;
    bool matches;
};

// Under every locale the process may run with, a pattern picks the same names.
const char* const Locales[] = {"C", "C.UTF-8"};

class FilePatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(FilePatternTest, Matches)
{
    const PatternCase& c = GetParam();
    // Copied into a string because a later setlocale call may overwrite the text its result points
    // to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : Locales) {
        // setlocale returns null for a locale the machine lacks and changes nothing, so without
        // this check the row would quietly run under the locale set before.
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        EXPECT_EQ(FilePattern(c.pattern).matches(c.name), c.matches) << '"' << c.pattern << "\" on \"" << c.name << "\" under " << locale;
    }
    std::setlocale(LC_ALL, previous.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilePatternTest,
    testing::Values(
        // Every name.
        PatternCase{"*.*", "a.txt", true}, PatternCase{"*.*", "Makefile", true}, PatternCase{"*.*", ".hidden", true},
        PatternCase{"", "anything", true}, PatternCase{"  ", "anything", true}, PatternCase{"*", "x", true}, PatternCase{"*", "bad\xFF", true},
        // "*" and "?" in ASCII names.
        PatternCase{"*.txt", "notes.txt.bak", false}, PatternCase{"*.txt", "txt", false}, PatternCase{"?.c", "a.c", true},
        PatternCase{"?.c", "ab.c", false}, PatternCase{"?.c", ".c", false}, PatternCase{"a*b*c", "aXXbYYc", true},
        PatternCase{"a*b*c", "aXXbYY", false}, PatternCase{"*a*", "bab", true}, PatternCase{"**.txt", "x.txt", true},
        PatternCase{"report", "report", true}, PatternCase{"report", "report2", false},
        // Lists of patterns.
        PatternCase{"*.txt;*.md", "README.md", true}, PatternCase{"*.txt; *.md", "README.md", true}, PatternCase{"*.txt;*.md", "a.png", false},
        PatternCase{";;*.md;", "a.md", true},
        // "?" is one character of any length in UTF-8.
        PatternCase{"?.txt", "中.txt", true}, PatternCase{"?.txt", "é.txt", true}, PatternCase{"?.txt", "😀.txt", true},
        PatternCase{"???.txt", "中.txt", false}, PatternCase{"??.txt", "中文.txt", true}, PatternCase{"?.txt", "中文.txt", false},
        PatternCase{"中?", "中文", true}, PatternCase{"中*", "中文.txt", true}, PatternCase{"*文.txt", "中文.txt", true},
        PatternCase{"*文.txt", "中x.txt", false}, PatternCase{"檔?.doc", "檔案.doc", true},
        // A byte that starts no character is one character, and only itself.
        PatternCase{"?.txt", "\xFF.txt", true}, PatternCase{"??.txt", "\xFF\xFE.txt", true}, PatternCase{"?.txt", "\xE4\xB8.txt", false},
        PatternCase{"\xFF*", "\xFF.txt", true}, PatternCase{"\xFE*", "\xFF.txt", false}, PatternCase{"?", "\xC3", true},
        // Letter case counts for no script.
        PatternCase{"*.txt", "notes.TXT", true}, PatternCase{"*.TXT", "notes.txt", true}, PatternCase{"é.txt", "É.txt", true},
        PatternCase{"É*", "été", true}, PatternCase{"ΩΜΕΓΑ", "ωμεγα", true}, PatternCase{"*σ", "ΛΟΓΟΣ", true}, PatternCase{"λογος", "ΛΟΓΟΣ", true},
        PatternCase{"ПРИВЕТ.txt", "привет.TXT", true}, PatternCase{"Ａ?", "ａｂ", true}, PatternCase{"k*", "\xE2\x84\xAA.txt", true},
        PatternCase{"é.txt", "e.txt", false}, PatternCase{"中文.TXT", "中文.txt", true}, PatternCase{"中文", "中大", false}));

} // namespace
} // namespace corvasel
