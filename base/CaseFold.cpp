#include "CaseFold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace corvasel {

namespace {

// `count` code points from `first` on, `stride` apart, each folding to
// itself plus `delta`. The runs follow one another without overlapping.
struct CaseFoldRun {
    char32_t first;
    std::uint32_t count;
    std::uint32_t stride;
    std::int32_t delta;
};

#include "CaseFoldTable.inc"

} // namespace

char32_t FoldedCase(char32_t c)
{
    const auto after = std::upper_bound(std::begin(CaseFoldRuns), std::end(CaseFoldRuns), c,
                                        [](char32_t value, const CaseFoldRun& run) { return value < run.first; });
    if (after == std::begin(CaseFoldRuns))
        return c;
    const CaseFoldRun& run = *std::prev(after);
    const char32_t offset = c - run.first;
    if (offset % run.stride != 0 || offset / run.stride >= run.count)
        return c;
    return static_cast<char32_t>(static_cast<std::int64_t>(c) + run.delta);
}

} // namespace corvasel
