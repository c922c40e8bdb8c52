/*
 * Checks which entries a list of exclusion patterns leaves out, first by name alone and then by
 * name together with the folder it lies in. A pattern with a "/" before or between its parts is a
 * path and is held against the place below the top folder; the others look at the name wherever it
 * lies. The two tables share the matching rules of the file pattern, apart from an empty list,
 * which excludes nothing.
 */
#include "conversion/rules/NameExclusions.h"

#include <gtest/gtest.h>

#include <ostream>

namespace corvasel {
namespace {

struct ExclusionCase {
    const char* patterns;
    const char* name;
    bool excluded;

    // Without this, GoogleTest would print the raw bytes of the struct, which are pointers that
    // differ from run to run and say nothing about the failed row.
    friend void PrintTo(const ExclusionCase& value, std::ostream* out) { *out << '"' << value.patterns << "\" on \"" << value.name << '"'; }
};

class NameExclusionsTest : public testing::TestWithParam<ExclusionCase> {};

TEST_P(NameExclusionsTest, Excludes) { EXPECT_EQ(NameExclusions(GetParam().patterns).excludes(GetParam().name), GetParam().excluded); }

// "*.*" also excludes "Makefile", which has no dot, so it means every name here too. A pattern
// must cover the whole name: "*.bak" leaves "old.bak.txt" in, and "node_modules" leaves "modules"
// in.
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

// Pieces made only of blanks and slashes count as no pattern. A slash at the end does not make a
// path, so "build/" is still a plain name, whereas "/out" is a path because its leading slash ties
// it to the top folder.
TEST(NameExclusions, TellWhetherAnyPatternIsGiven)
{
    EXPECT_FALSE(NameExclusions().any());
    EXPECT_FALSE(NameExclusions(" ; ").any());
    EXPECT_FALSE(NameExclusions(" / ; //").any());
    EXPECT_TRUE(NameExclusions("*.tmp").any());
    EXPECT_FALSE(NameExclusions("*.tmp;build/").hasPaths());
    EXPECT_TRUE(NameExclusions("build/tmp").any());
    EXPECT_TRUE(NameExclusions("*.tmp;build/tmp").hasPaths());
    EXPECT_TRUE(NameExclusions("/out").hasPaths());
}

// An empty folder means that the entry lies directly in the top folder.
struct PathCase {
    const char* patterns;
    const char* folder; // below the top folder
    const char* name;
    bool excluded;

    friend void PrintTo(const PathCase& value, std::ostream* out)
    {
        *out << '"' << value.patterns << "\" on \"" << value.folder << "\" / \"" << value.name << '"';
    }
};

class PathExclusionsTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathExclusionsTest, Excludes)
{
    EXPECT_EQ(NameExclusions(GetParam().patterns).excludes(GetParam().name, GetParam().folder), GetParam().excluded);
}

INSTANTIATE_TEST_SUITE_P(Table, PathExclusionsTest,
                         testing::Values(
                             // A path is held against the whole path below the top folder.
                             PathCase{"build/tmp", "build", "tmp", true}, PathCase{"build/tmp", "", "tmp", false},
                             PathCase{"build/tmp", "", "build", false}, PathCase{"build/tmp", "src/build", "tmp", false},
                             PathCase{"build/tmp", "build/tmp", "x", false}, PathCase{"Build/TMP", "build", "tmp", true},
                             // "*" and "?" match within one part, never across a "/".
                             PathCase{"*/cache", "a", "cache", true}, PathCase{"*/cache", "", "cache", false},
                             PathCase{"*/cache", "a/b", "cache", false}, PathCase{"a*/c", "a/b", "c", false}, PathCase{"a?c/d", "abc", "d", true},
                             PathCase{"a?c", "a", "c", false}, PathCase{"*/*", "a", "b", true}, PathCase{"src/*.o", "src", "main.o", true},
                             PathCase{"src/*.o", "src/lib", "x.o", false},
                             // A "/" in front keeps a name to the top folder; one at the end changes nothing.
                             PathCase{"/out", "", "out", true}, PathCase{"/out", "a", "out", false}, PathCase{"build/", "a/b", "build", true},
                             PathCase{"build/", "", "build", true}, PathCase{"a//b", "a", "b", true},
                             // Names and paths together, several ways.
                             PathCase{"*.tmp;docs/old", "x/y", "z.TMP", true}, PathCase{"*.tmp;docs/old", "docs", "old", true},
                             PathCase{"*.tmp;docs/old", "docs", "new", false}, PathCase{" docs/old ; x ", "docs", "old", true},
                             PathCase{"中文/*.txt", "中文", "說明.TXT", true}, PathCase{"中文/?.txt", "中文", "說.txt", true}));

} // namespace
} // namespace corvasel
