#pragma once

#include <cstdint>
#include <string>

namespace corvasel {

// A size as `ls -lh` shows it: bytes below 1024 as they are ("0", "1023"),
// larger sizes in powers of 1024 with one decimal below ten ("1.0K", "1.5K")
// and none from ten on ("10K", "103M"), always rounded up, so a size never
// looks smaller than it is.
std::string HumanSize(std::uint64_t bytes);

// A moment as ISO 8601 local time to the second, with the zone's offset:
// "2024-05-01T12:34:56+08:00". The zone is the process's (TZ).
std::string LocalTimestamp(std::int64_t secondsSinceEpoch);

// LocalTimestamp for many moments in a row, as a walk meets them: moments in
// one minute share the conversion to local time, which costs far more than
// the text. Reads the zone as it is when a minute is first met.
class LocalTimestamps {
public:
    const std::string& text(std::int64_t secondsSinceEpoch);

private:
    std::int64_t m_minute = 0; // the cached minute, in minutes since the epoch
    bool m_cached = false;
    std::string m_text; // that minute's text; the seconds are written in place
};

} // namespace corvasel
