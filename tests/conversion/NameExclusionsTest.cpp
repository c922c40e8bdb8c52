#include "conversion/rules/NameExclusions.h"

#include <gtest/gtest.h>

#include <ostream>

namespace corvasel {
namespace {

struct ExclusionCase {
    const char* patterns;
    const char* name;
    bool excluded;

    friend void PrintTo(const ExclusionCase& value, std::ostream* out) { *out << '"' << value.patterns << "\" on \"" << value.name << '"'; }
};

class NameExclusionsTest : public testing::TestWithParam<ExclusionCase> {};

TEST_P(NameExclusionsTest, Excludes) { EXPECT_EQ(NameExclusions(GetParam().patterns).excludes(GetParam().name), GetParam().excluded); }

INSTANTIATE_TEST_SUITE_P(Table, NameExclusionsTest,
                         testing::Values(
                             // No pattern leaves nothing out (where the file pattern would list all).
                             ExclusionCase{"", "a.txt", false}, ExclusionCase{"   ", "a.txt", false}, ExclusionCase{" ; ;", "a.txt", false},
                             // The file pattern's matching: wildcards, any letter case, several patterns.
                             ExclusionCase{"*.bak", "old.BAK", true}, ExclusionCase{"*.bak", "old.bak.txt", false},
                             ExclusionCase{"node_modules;.git", ".git", true}, ExclusionCase{"node_modules;.git", "node_modules", true},
                             ExclusionCase{"node_modules;.git", "modules", false}, ExclusionCase{"ftv2*.bmp; index.html", "ftv2node.bmp", true},
                             ExclusionCase{"ftv2*.bmp; index.html", "index.html", true}, ExclusionCase{"草稿*", "草稿二.doc", true},
                             ExclusionCase{"?.txt", "中.txt", true}, ExclusionCase{"ÉTÉ*", "été.txt", true}, ExclusionCase{"*.*", "Makefile", true},
                             ExclusionCase{"bad\xFF", "bad\xFF", true}, ExclusionCase{"bad?", "bad\xFE", true}));

TEST(NameExclusions, TellWhetherAnyPatternIsGiven)
{
    EXPECT_FALSE(NameExclusions().any());
    EXPECT_FALSE(NameExclusions(" ; ").any());
    EXPECT_TRUE(NameExclusions("*.tmp").any());
}

} // namespace
} // namespace corvasel
