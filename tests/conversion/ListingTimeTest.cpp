#include "conversion/listings/ListingTime.h"

#include "support/FixedZone.h"

#include <gtest/gtest.h>

namespace corvasel {
namespace {

TEST(ListingTimeTest, ReadsIsoAndTreesOwnForms)
{
    const test::FixedZone zone("UTC-8");    // eight hours east of UTC
    constexpr std::time_t now = 1767225600; // 2026-01-01T00:00:00Z, 08:00 local
    const struct {
        const char* text;
        std::optional<std::int64_t> seconds;
    } cases[] = {
        {"2024-05-01T12:34:56+08:00", 1714538096},
        {"2024-05-01T04:34:56Z", 1714538096},
        {"2024-05-01T04:34:56.123456789Z", 1714538096},
        {"2024-05-01T06:34:56+0200", 1714538096},
        {"2024-05-01 12:34:56", 1714538096},
        {"2024-05-01T12:34", 1714538040},
        {"1970-01-01T08:00:00+08:00", 0},
        {"1969-12-31T23:59:59Z", -1},
        {"Dec 31 23:30", 1767195000}, // within the half year: last year's
        {"Jan  1 07:00", 1767222000}, // earlier today
        {"May  1  2020", 1588262400}, // older: with its year, at midnight local
        {"2024-13-01T00:00:00Z", std::nullopt},
        {"2024-05-01T12:34:56+08:00x", std::nullopt},
        {"2024", std::nullopt},
        {"Foo  1 12:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseListingTime(c.text, now), c.seconds) << c.text;
}

} // namespace
} // namespace corvasel
