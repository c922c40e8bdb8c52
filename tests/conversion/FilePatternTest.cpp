#include "conversion/FilePattern.h"

#include <gtest/gtest.h>

namespace corvasel {
namespace {

struct PatternCase {
    const char* pattern;
    const char* name;
    bool matches;
};

class FilePatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(FilePatternTest, Matches)
{
    const PatternCase& c = GetParam();
    EXPECT_EQ(FilePattern(c.pattern).matches(c.name), c.matches) << '"' << c.pattern << "\" on \"" << c.name << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, FilePatternTest,
                         testing::Values(PatternCase{"*.*", "a.txt", true}, PatternCase{"*.*", "Makefile", true}, PatternCase{"*.*", ".hidden", true},
                                         PatternCase{"", "anything", true}, PatternCase{"*", "x", true}, PatternCase{"*.txt", "notes.TXT", true},
                                         PatternCase{"*.TXT", "notes.txt", true}, PatternCase{"*.txt", "notes.txt.bak", false},
                                         PatternCase{"*.txt", "txt", false}, PatternCase{"?.c", "a.c", true}, PatternCase{"?.c", "ab.c", false},
                                         PatternCase{"a*b*c", "aXXbYYc", true}, PatternCase{"a*b*c", "aXXbYY", false},
                                         PatternCase{"*.txt;*.md", "README.md", true}, PatternCase{"*.txt; *.md", "README.md", true},
                                         PatternCase{"*.txt;*.md", "a.png", false}, PatternCase{"report", "report", true},
                                         PatternCase{"report", "report2", false}, PatternCase{"中*", "中文.txt", true},
                                         PatternCase{"*文.txt", "中文.txt", true}));

} // namespace
} // namespace corvasel
