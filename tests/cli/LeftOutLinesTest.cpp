/*
 * Pins the exact wording that LeftOutLines makes of a LeftOut. Each test fills the counts and
 * folder paths by hand, then compares the whole vector, so a changed word, an extra line or
 * another order fails. The last test also passes LeftOutKinds::Unreadable, which narrows the kinds
 * reported.
 */
#include "LeftOutLines.h"

#include <gtest/gtest.h>

namespace corvasel {
namespace {

TEST(LeftOutLines, NothingLeftOutSaysNothing) { EXPECT_TRUE(LeftOutLines(LeftOut()).empty()); }

TEST(LeftOutLines, OneLineAKindInAFixedOrder)
{
    // Filled in another order than expected below: vanished is set first but told last. Counts of
    // 1 and above 1 are mixed to cover "lists it" and "lists them".
    LeftOut leftOut;
    leftOut.vanished = 2;
    leftOut.danglingLinks = 1;
    leftOut.protectedFiles = 3;
    leftOut.readOnlyFiles = 1;
    leftOut.addUnopenedFolder("/srv/a", "Permission denied");
    EXPECT_EQ(LeftOutLines(leftOut),
              (std::vector<std::string>{
                  "corvasel: left out: 1 read-only file (--read-only lists it)",
                  "corvasel: left out: 3 files you may not read (--protected lists them)",
                  "corvasel: left out: 1 folder that could not be opened: /srv/a",
                  "corvasel: left out: 1 dangling symlink (--dangling lists it)",
                  "corvasel: left out: 2 entries that vanished during the run",
              }));
}

// The first few folders are named, harmless for the terminal; the rest counted.
TEST(LeftOutLines, FoldersBeyondTheFirstFewAreCounted)
{
    LeftOut leftOut;
    // Only the escape byte turns into "?", the "[2J" after it stays. Of five folders three are
    // named, which leaves "and 2 more".
    for (const char* path : {"/srv/a\x1b[2J", "/srv/b", "/srv/c", "/srv/d", "/srv/e"})
        leftOut.addUnopenedFolder(path, "Permission denied");
    leftOut.readOnlyFiles = 2;
    leftOut.danglingLinks = 4;
    EXPECT_EQ(LeftOutLines(leftOut),
              (std::vector<std::string>{
                  "corvasel: left out: 2 read-only files (--read-only lists them)",
                  "corvasel: left out: 5 folders that could not be opened: /srv/a?[2J, /srv/b, /srv/c and 2 more",
                  "corvasel: left out: 4 dangling symlinks (--dangling lists them)",
              }));
}

// What a person must look at: what could not be read, not what the switches chose.
TEST(LeftOutLines, UnreadableKindsAloneLeaveTheSwitchesChoicesOut)
{
    LeftOut leftOut;
    leftOut.readOnlyFiles = 1;
    leftOut.protectedFiles = 2;
    leftOut.danglingLinks = 3;
    // All three counts are above zero, so only the kind can keep them out.
    EXPECT_TRUE(LeftOutLines(leftOut, LeftOutKinds::Unreadable).empty());
    leftOut.vanished = 1;
    leftOut.addUnopenedFolder("/srv/a", "Permission denied");
    // The three earlier counts are still set here.
    EXPECT_EQ(LeftOutLines(leftOut, LeftOutKinds::Unreadable),
              (std::vector<std::string>{
                  "corvasel: left out: 1 folder that could not be opened: /srv/a",
                  "corvasel: left out: 1 entry that vanished during the run",
              }));
}

} // namespace
} // namespace corvasel
