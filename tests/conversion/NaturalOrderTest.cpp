/*
 * Checks an ordering of names that reads runs of digits as numbers, and sort keys that must give
 * the same order when compared as plain strings. The comparison is tested first on chosen names;
 * it then serves as the reference for the keys, over thousands of generated names.
 */
#include "conversion/rules/NaturalOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace corvasel {
namespace {

TEST(NaturalOrder, SortsAsAPersonExpects)
{
    std::vector<std::string> names{"file10", "File2", "file1", "b", "A", "a", "file02", "x9y10", "x9y2", "中文", "z"};
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return NaturalLess(a, b); });
    // 10 comes after 2 because digits compare by value. File2 and file02 agree in letters and in
    // value, so a tie-break decides, and it must always put File2 first. The bytes of 中文 are above
    // 127 and sort after z.
    const std::vector<std::string> expected{"A", "a", "b", "file1", "File2", "file02", "file10", "x9y2", "x9y10", "z", "中文"};
    EXPECT_EQ(names, expected);
}

// For two different names exactly one direction may hold, even for a01 and a001, which differ only
// in leading zeros. With no ties, a sorted list does not depend on the order it started in.
TEST(NaturalOrder, IsAStrictTotalOrder)
{
    const std::vector<std::string> names{"a", "A", "a1", "a01", "a001", "a1b", "", "10", "9", "b"};
    for (const auto& x : names) {
        EXPECT_FALSE(NaturalLess(x, x)) << x;
        for (const auto& y : names) {
            if (x != y) {
                EXPECT_NE(NaturalLess(x, y), NaturalLess(y, x)) << x << " / " << y;
            }
        }
    }
}

// Both numbers are longer than the 20 digits a 64-bit integer can reach. Comparing character by
// character would fail as well, since "1" sorts before "9".
TEST(NaturalOrder, HandlesNumbersBeyondAnyIntegerType) { EXPECT_TRUE(NaturalLess("v99999999999999999999999", "v100000000000000000000000")); }

std::string KeyOf(std::string_view name)
{
    std::string key;
    AppendNaturalSortKey(key, name);
    return key;
}

// Different names may share a key, and the names themselves then decide. Code that sorts by keys
// needs this second step to get the order of NaturalLess.
bool KeyLess(const std::string& a, const std::string& b)
{
    const std::string keyA = KeyOf(a), keyB = KeyOf(b);
    return keyA != keyB ? keyA < keyB : a < b;
}

// The keys order names exactly as the comparison does, where it is subtle
// (digits against the characters around them, leading zeros, case, bytes
// above 127) and over many names made of those pieces.
TEST(NaturalOrder, SortKeysOrderAsTheComparison)
{
    const std::vector<std::string> pieces{"",
                                          "0",
                                          "00",
                                          "007",
                                          "7",
                                          "10",
                                          "9",
                                          "a",
                                          "A",
                                          "b",
                                          "Z",
                                          "_",
                                          "/",
                                          "-",
                                          ".",
                                          "~",
                                          " ",
                                          "\x7f",
                                          "\xc3\xa9",
                                          "\xe4\xb8\xad",
                                          "99999999999999999999",
                                          "100000000000000000000",
                                          "\xff"};
    std::vector<std::string> names;
    // A fixed seed and plain remainders give the same names on every platform; the standard
    // distributions may differ between libraries.
    std::mt19937 random(13);
    for (int n = 0; n < 3000; ++n) {
        std::string name;
        const int parts = static_cast<int>(random() % 5);
        for (int p = 0; p < parts; ++p)
            name += pieces[random() % pieces.size()];
        names.push_back(name);
    }
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        // Each name meets at most the 39 after it, about 117,000 pairs instead of some 4.5
        // million. The two full sorts below cover the list as a whole.
        for (std::size_t j = i + 1; j < std::min(names.size(), i + 40); ++j) {
            ASSERT_EQ(KeyLess(names[i], names[j]), NaturalLess(names[i], names[j])) << '"' << names[i] << "\" / \"" << names[j] << '"';
            ASSERT_EQ(KeyLess(names[j], names[i]), NaturalLess(names[j], names[i])) << '"' << names[j] << "\" / \"" << names[i] << '"';
        }
    }
    std::vector<std::string> byKeys = names, byComparison = names;
    std::sort(byKeys.begin(), byKeys.end(), KeyLess);
    std::sort(byComparison.begin(), byComparison.end(), [](const auto& a, const auto& b) { return NaturalLess(a, b); });
    EXPECT_EQ(byKeys, byComparison);
}

} // namespace
} // namespace corvasel
