#include "conversion/NaturalOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corvasel {
namespace {

TEST(NaturalOrder, SortsAsAPersonExpects)
{
    std::vector<std::string> names{"file10", "File2", "file1", "b", "A", "a", "file02", "x9y10", "x9y2", "中文", "z"};
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return NaturalLess(a, b); });
    const std::vector<std::string> expected{"A", "a", "b", "file1", "File2", "file02", "file10", "x9y2", "x9y10", "z", "中文"};
    EXPECT_EQ(names, expected);
}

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

TEST(NaturalOrder, HandlesNumbersBeyondAnyIntegerType) { EXPECT_TRUE(NaturalLess("v99999999999999999999999", "v100000000000000000000000")); }

} // namespace
} // namespace corvasel
