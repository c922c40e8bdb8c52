#include "DetailText.h"

#include <cstdio>
#include <ctime>

namespace corvasel {

namespace {

constexpr std::uint64_t Base = 1024;
constexpr char Units[] = "KMGTPE";
constexpr int LargestUnit = sizeof Units - 2;

// Ten times the size in units, rounded up. The unit is at most 2^60 bytes,
// so ten times the remainder stays well inside 64 bits.
std::uint64_t TenthsRoundedUp(std::uint64_t bytes, std::uint64_t unitBytes)
{
    const std::uint64_t remainder = bytes % unitBytes;
    return bytes / unitBytes * 10 + (remainder * 10 + unitBytes - 1) / unitBytes;
}

std::string Scaled(std::uint64_t whole, int tenths, int unit)
{
    std::string text = std::to_string(whole);
    if (tenths >= 0) {
        text += '.';
        text += static_cast<char>('0' + tenths);
    }
    text += Units[unit];
    return text;
}

} // namespace

std::string HumanSize(std::uint64_t bytes)
{
    if (bytes < Base)
        return std::to_string(bytes);
    int unit = 0;
    std::uint64_t unitBytes = Base;
    while (unit < LargestUnit && bytes / Base >= unitBytes) {
        unitBytes *= Base;
        ++unit;
    }
    if (bytes / 10 < unitBytes) {
        const std::uint64_t tenths = TenthsRoundedUp(bytes, unitBytes);
        if (tenths < 100)
            return Scaled(tenths / 10, static_cast<int>(tenths % 10), unit);
        return Scaled(10, -1, unit); // 9.95 and up round to ten, shown whole
    }
    const std::uint64_t whole = bytes / unitBytes + (bytes % unitBytes != 0 ? 1 : 0);
    if (whole >= Base && unit < LargestUnit)
        return Scaled(1, 0, unit + 1); // 1023.1K rounds up to the next unit
    return Scaled(whole, -1, unit);
}

namespace {

bool LocalTime(std::int64_t secondsSinceEpoch, std::tm& local)
{
    const auto moment = static_cast<std::time_t>(secondsSinceEpoch);
    return ::localtime_r(&moment, &local) != nullptr;
}

std::string TimestampOf(const std::tm& local)
{
    const long offset = local.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", static_cast<long long>(local.tm_year) + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

// Where the seconds stand in a timestamp: after "YYYY-MM-DDTHH:MM:", counted
// from the end, since the year may have more digits.
constexpr std::size_t SecondsFromEnd = 8; // "SS+HH:MM"

std::int64_t MinuteOf(std::int64_t seconds) { return seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60); }

} // namespace

std::string LocalTimestamp(std::int64_t secondsSinceEpoch)
{
    std::tm local{};
    return LocalTime(secondsSinceEpoch, local) ? TimestampOf(local) : std::string();
}

const std::string& LocalTimestamps::text(std::int64_t secondsSinceEpoch)
{
    const std::int64_t minute = MinuteOf(secondsSinceEpoch);
    const auto second = static_cast<int>(secondsSinceEpoch - minute * 60);
    if (!m_cached || minute != m_minute) {
        std::tm first{}, last{};
        const bool known = LocalTime(minute * 60, first) && LocalTime(minute * 60 + 59, last);
        // A minute shares one text only when the zone's offset is whole
        // minutes and does not change inside it.
        m_cached = known && first.tm_gmtoff == last.tm_gmtoff && first.tm_gmtoff % 60 == 0;
        m_minute = minute;
        if (!m_cached) {
            m_text = LocalTimestamp(secondsSinceEpoch);
            return m_text;
        }
        m_text = TimestampOf(first);
    }
    m_text[m_text.size() - SecondsFromEnd] = static_cast<char>('0' + second / 10);
    m_text[m_text.size() - SecondsFromEnd + 1] = static_cast<char>('0' + second % 10);
    return m_text;
}

} // namespace corvasel
