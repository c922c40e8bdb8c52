/*
 * Checks how SimuSplit cuts a text at a delimiter: a table covers empty pieces and the limit on
 * their number, and two more tests cover joining the pieces again and a delimiter of two
 * characters.
 */
#include "conversion/rules/SimuSplit.h"

#include <gtest/gtest.h>

namespace corvasel {
namespace {

struct SplitCase {
    const char* exp;
    std::int32_t varCount;
    std::vector<std::string> pieces;
};

class SimuSplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SimuSplitTest, CutsAtEveryDelimiter)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(SimuSplit(c.exp, "/", c.varCount, 0), c.pieces) << "Exp=\"" << c.exp << "\" varCount=" << c.varCount;
}

// An empty text gives no piece at all, but a lone "/" gives two empty ones. With -1 there is no
// limit; a limit of 2 turns "a/b/c" into a and b, and the rest is dropped, not kept in the last
// piece.
INSTANTIATE_TEST_SUITE_P(Table, SimuSplitTest,
                         testing::Values(SplitCase{"", -1, {}}, SplitCase{"abc", -1, {"abc"}}, SplitCase{"a/b/c", -1, {"a", "b", "c"}},
                                         SplitCase{"a/", -1, {"a", ""}}, SplitCase{"/a", -1, {"", "a"}}, SplitCase{"a//b", -1, {"a", "", "b"}},
                                         SplitCase{"/", -1, {"", ""}}, SplitCase{"a/b/c", 2, {"a", "b"}}, SplitCase{"a/b/c", 3, {"a", "b", "c"}},
                                         SplitCase{"a/b/c", 5, {"a", "b", "c"}}, SplitCase{"a/b/c", 0, {}}, SplitCase{"", 0, {}}));

TEST(SimuSplit, JoiningThePiecesGivesTheTextBack)
{
    for (const std::string text : {"/home/user/", "x//y/", "//", "no delimiter", "中文/名字"}) {
        std::string joined;
        const auto pieces = SimuSplit(text, "/");
        for (std::size_t i = 0; i < pieces.size(); ++i)
            joined += (i ? "/" : "") + pieces[i];
        EXPECT_EQ(joined, text);
    }
}

TEST(SimuSplit, LongerDelimiterIsOneCut) { EXPECT_EQ(SimuSplit("a::b::", "::"), (std::vector<std::string>{"a", "b", ""})); }

} // namespace
} // namespace corvasel
