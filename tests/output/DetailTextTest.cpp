/*
 * Holds the sizes and times shown for files against fixed tables and against independent answers.
 * HumanSize is compared with what ls prints for real files, and LocalTimestamps, which keeps a
 * cache, with LocalTimestamp asked for each moment alone. Local time depends on the TZ variable,
 * which the whole process shares, so the time tests save it, call tzset() after each change and
 * put it back at the end.
 */
#include "output/page/DetailText.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace corvasel {
namespace {

struct SizeCase {
    std::uint64_t bytes;
    const char* shown;
};

class HumanSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(HumanSizeTest, ShowsAsLsDoes) { EXPECT_EQ(HumanSize(GetParam().bytes), GetParam().shown) << GetParam().bytes; }

constexpr std::uint64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024, TiB = GiB * 1024, EiB = TiB * 1024 * 1024;

// Sizes round up, never to the nearest: 1025 / 1024 is just over 1.0 and shows 1.1K. One decimal
// is kept below 10, none from there on, so 10239 (9.999K) becomes 10K and 10241 becomes 11K.
// Rounding can also reach the next unit: 1048575 is 1023.999K, which would be 1024K and so shows
// as 1.0M.
INSTANTIATE_TEST_SUITE_P(Table, HumanSizeTest,
                         testing::Values(SizeCase{0, "0"}, SizeCase{1, "1"}, SizeCase{999, "999"}, SizeCase{1023, "1023"}, SizeCase{1024, "1.0K"},
                                         SizeCase{1025, "1.1K"}, SizeCase{1536, "1.5K"}, SizeCase{10239, "10K"}, SizeCase{10240, "10K"},
                                         SizeCase{10241, "11K"}, SizeCase{1048575, "1.0M"}, SizeCase{MiB, "1.0M"}, SizeCase{MiB + 1, "1.1M"},
                                         SizeCase{10 * MiB, "10M"}, SizeCase{107374182, "103M"}, SizeCase{GiB - 1, "1.0G"}, SizeCase{GiB, "1.0G"},
                                         SizeCase{TiB, "1.0T"}, SizeCase{TiB * 1024, "1.0P"}, SizeCase{EiB, "1.0E"}, SizeCase{10 * EiB, "10E"},
                                         SizeCase{UINT64_MAX, "16E"}));

// The same sizes as files, shown by ls itself: what users compare the page with.
TEST(HumanSize, AgreesWithLsOnRealFiles)
{
    const test::TempTree tree;
    const std::uint64_t sizes[] = {0, 1, 1023, 1024, 1025, 1536, 10239, 10240, 10241, 99999, 1048575, 10 * MiB, 107374182, GiB + 1, 3 * TiB / 2};
    for (const std::uint64_t size : sizes) {
        const std::string path = tree.path("f" + std::to_string(size));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        const bool sized = ::ftruncate(fd, static_cast<off_t>(size)) == 0; // sparse: costs no space
        ::close(fd);
        if (!sized) {
            // A file system may refuse the largest sizes, up to 1.5 TiB. That is reported as a
            // failure, but the remaining sizes are still compared.
            ADD_FAILURE() << "cannot make a sparse file of " << size << " bytes";
            continue;
        }
        // The fifth column of the long listing is the size.
        const std::string command = "ls -lh '" + path + "' | awk '{print $5}'";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char shown[64] = {};
        const bool read = std::fgets(shown, sizeof shown, pipe) != nullptr;
        ::pclose(pipe);
        // popen() gives a stream even when the command in it fails; awk then prints nothing, and
        // the empty read shows it here.
        ASSERT_TRUE(read);
        std::string text(shown);
        // fgets() keeps the line's end, which HumanSize does not give.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        EXPECT_EQ(HumanSize(size), text) << size << " bytes";
    }
}

struct TimeCase {
    const char* zone; // POSIX form: needs no time zone files
    std::int64_t seconds;
    const char* shown;
};

class LocalTimestampTest : public testing::TestWithParam<TimeCase> {
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("TZ");
        // Unset and empty are different settings of TZ, so whether it was there is kept apart from
        // its text.
        m_hadZone = previous != nullptr;
        // The text is copied because setenv() may make the pointer from getenv() invalid.
        if (m_hadZone)
            m_previousZone = previous;
        ::setenv("TZ", GetParam().zone, 1);
        ::tzset();
    }
    void TearDown() override
    {
        if (m_hadZone)
            ::setenv("TZ", m_previousZone.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool m_hadZone = false;
    std::string m_previousZone;
};

TEST_P(LocalTimestampTest, IsoLocalTimeWithOffset) { EXPECT_EQ(LocalTimestamp(GetParam().seconds), GetParam().shown); }

// POSIX zones count hours west of Greenwich as positive, the reverse of the offset shown: CST-8 is
// +08:00 and NST3:30 is -03:30. The same moment, 04:34:56 UTC, is thus 12:34:56 in one and
// 01:04:56 in the other.
INSTANTIATE_TEST_SUITE_P(Zones, LocalTimestampTest,
                         testing::Values(TimeCase{"UTC0", 0, "1970-01-01T00:00:00+00:00"}, TimeCase{"CST-8", 1714538096, "2024-05-01T12:34:56+08:00"},
                                         // Half-hour zones west of Greenwich, and a date before 1970.
                                         TimeCase{"NST3:30", 1714538096, "2024-05-01T01:04:56-03:30"},
                                         TimeCase{"UTC0", -86400, "1969-12-31T00:00:00+00:00"},
                                         // Summer and winter time of one zone.
                                         TimeCase{"CET-1CEST,M3.5.0,M10.5.0/3", 1719835200, "2024-07-01T14:00:00+02:00"},
                                         TimeCase{"CET-1CEST,M3.5.0,M10.5.0/3", 1704110400, "2024-01-01T13:00:00+01:00"}));

// Moments met in a row give the same texts through the cache, across summer
// time changes and the odd offsets of old local mean times.
TEST(LocalTimestamps, AgreeWithEachMomentAlone)
{
    const char* previous = std::getenv("TZ");
    const std::string previousZone = previous ? previous : "";
    // Lord Howe Island moves its clocks by half an hour; the "right" zones count leap seconds.
    for (const char* zone :
         {"Europe/Amsterdam", "America/St_Johns", "CET-1CEST,M3.5.0,M10.5.0/3", "UTC0", "Australia/Lord_Howe", "Asia/Kolkata", "right/UTC"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        // Made anew for each zone, so nothing kept under one zone can answer for the next.
        LocalTimestamps cached;
        // Amsterdam kept an offset of 0:19:32 until 1937; summer time began on 31 March 2024.
        for (const std::int64_t around : {std::int64_t{-1025745600}, std::int64_t{1711846800}, std::int64_t{0}})
            for (std::int64_t seconds = around - 7200; seconds < around + 7200; seconds += 7)
                ASSERT_EQ(cached.text(seconds), LocalTimestamp(seconds)) << zone << " " << seconds;
        // About 4,000 moments from 1906 to 2033. The step is no whole number of minutes or hours,
        // so the time of day shifts from one to the next.
        for (std::int64_t seconds = -2000000000; seconds < 2000000000; seconds += 999983)
            ASSERT_EQ(cached.text(seconds), LocalTimestamp(seconds)) << zone << " " << seconds;
        // Files met in no order over twenty years, hours met again after others.
        std::uint64_t state = 88172645463325252u;
        // A xorshift generator with a fixed start: each run and each zone meets the same moments,
        // so a failure can be repeated. The start must not be zero, which these shifts would leave
        // at zero.
        for (int i = 0; i < 200000; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // The remainder keeps the moments between 1100000000 and 1729999999, late 2004 to late
            // 2024.
            const auto seconds = static_cast<std::int64_t>(1100000000 + state % 630000000);
            ASSERT_EQ(cached.text(seconds), LocalTimestamp(seconds)) << zone << " " << seconds;
        }
        // The ends of four-digit years: the first second of year 0, the last of 9999 and the first
        // of 10000, all in UTC, then one millions of years ahead. Texts may change length here,
        // which a cache that reuses parts must follow.
        for (const std::int64_t far : {std::int64_t{-62167219200}, std::int64_t{253402300799}, std::int64_t{253402300800}, std::int64_t{1} << 50})
            ASSERT_EQ(cached.text(far), LocalTimestamp(far)) << zone << " " << far;
    }
    // Only tested for null by now; the text put back is the copy taken before the first setenv().
    if (previous)
        ::setenv("TZ", previousZone.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

} // namespace
} // namespace corvasel
