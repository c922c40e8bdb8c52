/*
 * Checks which depth texts are read as a number and which throw, through two parameter tables,
 * then how a choice built from a number or from text yields its limit and levels.
 */
#include "conversion/rules/DepthChoice.h"
#include "conversion/rules/DepthLimit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvasel {
namespace {

struct DepthCase {
    const char* text;
    std::int64_t limit;
};

class DepthLimitTest : public testing::TestWithParam<DepthCase> {};

// The quotes in the failure message make leading and trailing blanks visible.
TEST_P(DepthLimitTest, Reads) { EXPECT_EQ(DepthLimit(GetParam().text), GetParam().limit) << '"' << GetParam().text << '"'; }

// Fractions round down, not toward zero: 2.9 gives 2 but -0.5 gives -1. The range applies to the
// rounded value, so 32767.9 passes as 32767 while 32768 is refused.
INSTANTIATE_TEST_SUITE_P(Table, DepthLimitTest,
                         testing::Values(DepthCase{"不限", 9999}, DepthCase{"1", 1}, DepthCase{"10", 10}, DepthCase{"2.9", 2}, DepthCase{"-0.5", -1},
                                         DepthCase{"0", 0}, DepthCase{"-3", -3}, DepthCase{" 3 ", 3}, DepthCase{"\t4", 4}, DepthCase{"+5", 5},
                                         DepthCase{".5", 0}, DepthCase{"7.", 7}, DepthCase{"32767", 32767}, DepthCase{"-32768", -32768},
                                         DepthCase{"32767.9", 32767}));

class DepthLimitRefusal : public testing::TestWithParam<const char*> {};

TEST_P(DepthLimitRefusal, Throws) { EXPECT_THROW(DepthLimit(GetParam()), std::runtime_error) << '"' << GetParam() << '"'; }

// Blanks may surround digits but not 不限; 32768 and -32769 lie one step outside the accepted range.
INSTANTIATE_TEST_SUITE_P(Table, DepthLimitRefusal,
                         testing::Values("abc", "", "   ", "1a", "1 2", "--1", "1e3", "inf", "nan", "0x10", ".", "-", " 不限", "不限 ", "32768",
                                         "-32769", "99999999999999999999"));

// A limit the command line read is the limit; the box's text is read only
// when the run asks, and the levels the walks read never fail the run.
TEST(DepthChoiceTest, LimitOrTextReadWhenAsked)
{
    struct Case {
        DepthChoice choice;
        std::int64_t limit;
        // A negative limit is kept by limit() but gives 0 levels, as -2 does.
        std::int64_t levels;
    };
    const Case cases[] = {
        {DepthChoice::Limit(3), 3, 3},       {DepthChoice::Limit(0), 0, 0},
        {DepthChoice::Limit(-2), -2, 0},     {DepthChoice::Limit(UnlimitedDepth), UnlimitedDepth, UnlimitedDepth},
        {DepthChoice::BoxText("2.9"), 2, 2}, {DepthChoice::BoxText("不限"), UnlimitedDepth, UnlimitedDepth},
        {DepthChoice::BoxText("-1"), -1, 0},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(each.choice.limit(), each.limit);
        EXPECT_EQ(each.choice.levelsToRead(), each.levels);
    }
    // Building a choice from unreadable text does not throw; the error waits for limit(), while
    // levelsToRead() answers 1.
    const DepthChoice typed = DepthChoice::BoxText("abc");
    EXPECT_EQ(typed.levelsToRead(), 1) << "the walks fail at the top";
    EXPECT_THROW(typed.limit(), std::runtime_error);
}

} // namespace
} // namespace corvasel
