/*
 * Feeds a folder count by hand through enter and leave, then reads the totals back with next.
 * Folders are left innermost first, yet next hands them out in the order they were entered, so a
 * second walk in that same order can pick up each folder's total.
 */
#include "conversion/rules/FolderTotals.h"

#include <gtest/gtest.h>

#include <ostream>

namespace corvasel {

// Stands outside the unnamed namespace so that GoogleTest finds it by argument-dependent lookup,
// next to FolderDetails.
void PrintTo(const FolderDetails& value, std::ostream* out) { *out << value.files << " files, " << value.bytes << " bytes"; }

namespace {

// top { a { b (2 files, 30 bytes) } (1 file, 5) ; c (empty) } (3 files, 100 bytes)
TEST(FolderTotals, EachFolderCountsEverythingBelowIt)
{
    FolderTotals totals;
    totals.enter(); // top
    totals.enter(); // a
    totals.enter(); // b
    totals.leave(2, 30);
    totals.leave(1, 5);
    totals.enter(); // c
    totals.leave(0, 0);
    totals.leave(3, 100);

    // The top folder adds its own 3 files to a's 3 and c's 0, giving 6, and its 100 bytes to a's
    // 35, giving 135.
    EXPECT_EQ(totals.next(), (FolderDetails{6, 135}));
    EXPECT_EQ(totals.next(), (FolderDetails{3, 35}));
    EXPECT_EQ(totals.next(), (FolderDetails{2, 30}));
    EXPECT_EQ(totals.next(), (FolderDetails{0, 0}));
    EXPECT_EQ(totals.next(), (FolderDetails{0, 0})) << "a folder the count did not meet";
}

TEST(FolderTotals, TopFoldersStandApart)
{
    FolderTotals totals;
    totals.enter();
    totals.leave(1, 10);
    totals.enter();
    totals.leave(2, 20);
    EXPECT_EQ(totals.next(), (FolderDetails{1, 10}));
    EXPECT_EQ(totals.next(), (FolderDetails{2, 20}));
    totals.clear();
    EXPECT_EQ(totals.next(), (FolderDetails{0, 0}));
}

} // namespace
} // namespace corvasel
