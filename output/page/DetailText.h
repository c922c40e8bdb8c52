#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvasel {

// A size as `ls -lh` shows it: bytes below 1024 as they are ("0", "1023"),
// larger sizes in powers of 1024 with one decimal below ten ("1.0K", "1.5K")
// and none from ten on ("10K", "103M"), always rounded up, so a size never
// looks smaller than it is.
std::string HumanSize(std::uint64_t bytes);

// A moment as ISO 8601 local time to the second, with the zone's offset:
// "2024-05-01T12:34:56+08:00". The zone is the process's (TZ).
std::string LocalTimestamp(std::int64_t secondsSinceEpoch);

// LocalTimestamp for many moments in a row, as a walk meets them: the
// conversion to local time costs far more than the text, so the zone's
// offset is looked up once an hour of time, for the hours met (a file
// server's files span years), and the date is reckoned from it. An hour in
// which the offset changes, or is not whole minutes, or whose local time is
// not the offset's (leap seconds), is converted moment by moment. Reads the
// zone as it is when an hour is first met.
class LocalTimestamps {
public:
    // Empty for UnknownTime (base/UnknownTime.h).
    const std::string& text(std::int64_t secondsSinceEpoch);

private:
    struct Hour {
        std::int64_t hour = 0; // hours since the epoch
        std::int32_t offset = 0;
        bool known = false;
        bool regular = false;
    };

    const Hour& hourOf(std::int64_t hour);

    std::vector<Hour> m_hours; // by hour, the last met in each place
    std::string m_text;
};

} // namespace corvasel
