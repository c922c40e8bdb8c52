#include "DetailText.h"

#include "base/UnknownTime.h"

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

// A moment as it is shown: the local date and time of day, and the zone's
// offset from UTC in seconds.
struct LocalFields {
    std::int64_t year;
    int month; // 1 … 12
    int day;   // 1 … 31
    int hour;
    int minute;
    int second;
    long offset;

    friend bool operator==(const LocalFields&, const LocalFields&) = default;
};

LocalFields FieldsOf(const std::tm& local)
{
    return {local.tm_year + std::int64_t{1900}, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_gmtoff};
}

std::int64_t FloorDivide(std::int64_t value, std::int64_t by)
{
    const std::int64_t quotient = value / by;
    return quotient * by > value ? quotient - 1 : quotient;
}

// The moment at `seconds` shown at `offset`, in the proleptic Gregorian
// calendar: the day counted from 1970-01-01 is turned into a date in eras
// of 400 years.
LocalFields FieldsAt(std::int64_t seconds, long offset)
{
    const std::int64_t shifted = seconds + offset;
    const std::int64_t sinceEpoch = FloorDivide(shifted, 86400);
    const auto time = static_cast<int>(shifted - sinceEpoch * 86400);
    const std::int64_t days = sinceEpoch + 719468; // from 0000-03-01
    const std::int64_t era = FloorDivide(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153; // March is 0
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day, time / 3600, time / 60 % 60, time % 60, offset};
}

void PutDigits(char* at, std::int64_t value, int digits)
{
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        at[i] = static_cast<char>('0' + value % 10);
}

// "YYYY-MM-DDTHH:MM:SS+HH:MM"; a year of other than four digits as printf
// writes it. A walk writes one for each file: the usual case without printf.
void WriteTimestamp(std::string& text, const LocalFields& shown)
{
    const long minutes = (shown.offset < 0 ? -shown.offset : shown.offset) / 60;
    if (shown.year < 1000 || shown.year > 9999) {
        char written[64];
        std::snprintf(written, sizeof written, "%04lld-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", static_cast<long long>(shown.year), shown.month,
                      shown.day, shown.hour, shown.minute, shown.second, shown.offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
        text.assign(written);
        return;
    }
    text.assign("0000-00-00T00:00:00+00:00");
    char* const at = text.data();
    PutDigits(at, shown.year, 4);
    PutDigits(at + 5, shown.month, 2);
    PutDigits(at + 8, shown.day, 2);
    PutDigits(at + 11, shown.hour, 2);
    PutDigits(at + 14, shown.minute, 2);
    PutDigits(at + 17, shown.second, 2);
    at[19] = shown.offset < 0 ? '-' : '+';
    PutDigits(at + 20, minutes / 60, 2);
    PutDigits(at + 23, minutes % 60, 2);
}

// Hours of time the cache holds at once: some fifteen years.
constexpr std::size_t CachedHours = std::size_t(1) << 17;

} // namespace

std::string LocalTimestamp(std::int64_t secondsSinceEpoch)
{
    std::tm local{};
    std::string text;
    if (LocalTime(secondsSinceEpoch, local))
        WriteTimestamp(text, FieldsOf(local));
    return text;
}

const LocalTimestamps::Hour& LocalTimestamps::hourOf(std::int64_t hour)
{
    if (m_hours.empty())
        m_hours.resize(CachedHours);
    Hour& cached = m_hours[static_cast<std::uint64_t>(hour) & (CachedHours - 1)];
    if (cached.known && cached.hour == hour)
        return cached;
    std::tm first{}, last{};
    const std::int64_t start = hour * 3600;
    const bool read = LocalTime(start, first) && LocalTime(start + 3599, last);
    cached.hour = hour;
    cached.known = true;
    cached.offset = read ? static_cast<std::int32_t>(first.tm_gmtoff) : 0;
    cached.regular = read && first.tm_gmtoff == last.tm_gmtoff && first.tm_gmtoff % 60 == 0 && FieldsOf(first) == FieldsAt(start, first.tm_gmtoff)
        && FieldsOf(last) == FieldsAt(start + 3599, last.tm_gmtoff);
    return cached;
}

const std::string& LocalTimestamps::text(std::int64_t secondsSinceEpoch)
{
    if (secondsSinceEpoch == UnknownTime) {
        m_text.clear();
        return m_text;
    }
    // Far beyond any file's time the hours' arithmetic could overflow.
    constexpr std::int64_t Reckoned = std::int64_t(1) << 40;
    if (secondsSinceEpoch < -Reckoned || secondsSinceEpoch > Reckoned) {
        m_text = LocalTimestamp(secondsSinceEpoch);
        return m_text;
    }
    const Hour& hour = hourOf(FloorDivide(secondsSinceEpoch, 3600));
    if (hour.regular)
        WriteTimestamp(m_text, FieldsAt(secondsSinceEpoch, hour.offset));
    else
        m_text = LocalTimestamp(secondsSinceEpoch);
    return m_text;
}

} // namespace corvasel
