/*
 * Turns the text of a modification time into seconds since the epoch. The ISO form is tried first,
 * then the twelve-character form of tree. Both parsers fill the same Fields through Digits and
 * Expect, which move a shared position along the text, and then convert them as UTC or as local
 * time. A text without a zone depends on the time zone of the machine that reads it.
 */
#include "ListingTime.h"

#include <array>
#include <charconv>

namespace corvasel {

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // Years are counted from March, so that a leap day is the last day of its year.
    year -= month <= 2 ? 1 : 0;
    // Division truncates towards zero, so negative years are shifted to round down: -1 gives era
    // -1, not 0.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // March is month 0 here. For 1 April, (153 * 1 + 2) / 5 is 31, the days of March.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For the latter, era 4 and day 135080 give 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// Reads exactly `digits` digits at `at`.
bool Digits(std::string_view text, std::size_t& at, std::size_t digits, int& value)
{
    if (at + digits > text.size())
        return false;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + digits, value);
    // from_chars stops at the first character that does not fit, so "1:" read as two digits ends
    // early and is refused.
    if (error != std::errc() || end != text.data() + at + digits)
        return false;
    at += digits;
    return true;
}

// Leaves the position alone on a mismatch, so a caller may ignore the result where the character
// is optional.
bool Expect(std::string_view text, std::size_t& at, char c)
{
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

struct Fields {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

bool ValidFields(const Fields& f)
{
    // Second 60 admits a leap second, which counts as the first second of the next minute.
    return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= 31 && f.hour <= 23 && f.minute <= 59 && f.second <= 60;
}

std::int64_t UtcSeconds(const Fields& f)
{
    return DaysFromCivil(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day)) * 86400 + std::int64_t{f.hour} * 3600
        + std::int64_t{f.minute} * 60 + f.second;
}

std::optional<std::int64_t> LocalSeconds(const Fields& f)
{
    std::tm local{};
    local.tm_year = f.year - 1900;
    local.tm_mon = f.month - 1;
    local.tm_mday = f.day;
    local.tm_hour = f.hour;
    local.tm_min = f.minute;
    local.tm_sec = f.second;
    // Lets mktime work out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1) && !(f.year == 1969 && f.month == 12 && f.day == 31))
        return std::nullopt;
    return static_cast<std::int64_t>(seconds);
}

std::optional<std::int64_t> ParseIso(std::string_view text)
{
    Fields f;
    std::size_t at = 0;
    if (!Digits(text, at, 4, f.year) || !Expect(text, at, '-') || !Digits(text, at, 2, f.month) || !Expect(text, at, '-')
        || !Digits(text, at, 2, f.day))
        return std::nullopt;
    // A date alone is complete too and means local midnight.
    if (at < text.size()) {
        if (text[at] != 'T' && text[at] != ' ')
            return std::nullopt;
        ++at;
        if (!Digits(text, at, 2, f.hour) || !Expect(text, at, ':') || !Digits(text, at, 2, f.minute))
            return std::nullopt;
        if (at < text.size() && text[at] == ':') {
            ++at;
            if (!Digits(text, at, 2, f.second))
                return std::nullopt;
            if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
                ++at;
                const std::size_t start = at;
                while (at < text.size() && text[at] >= '0' && text[at] <= '9')
                    ++at;
                // The fraction is dropped, but a point or comma needs at least one digit after it.
                if (at == start)
                    return std::nullopt;
            }
        }
    }
    if (!ValidFields(f))
        return std::nullopt;
    if (at == text.size())
        return LocalSeconds(f);
    if (text[at] == 'Z' || text[at] == 'z')
        return at + 1 == text.size() ? std::optional<std::int64_t>(UtcSeconds(f)) : std::nullopt;
    if (text[at] != '+' && text[at] != '-')
        return std::nullopt;
    const int sign = text[at++] == '-' ? -1 : 1;
    int hours = 0, minutes = 0;
    if (!Digits(text, at, 2, hours))
        return std::nullopt;
    if (at < text.size()) {
        // The colon is optional, so "+08:00", "+0800" and "+08" mean the same.
        Expect(text, at, ':');
        if (!Digits(text, at, 2, minutes))
            return std::nullopt;
    }
    if (at != text.size() || hours > 23 || minutes > 59)
        return std::nullopt;
    // Local time is UTC plus the offset, so the offset is taken off: 12:34:56+08:00 is 04:34:56
    // UTC.
    return UtcSeconds(f) - std::int64_t{sign} * (std::int64_t{hours} * 3600 + std::int64_t{minutes} * 60);
}

// tree's own: "%b %e %H:%M" for a file of the last half year, "%b %e  %Y" else.
std::optional<std::int64_t> ParseTreeDefault(std::string_view text, std::time_t now)
{
    static constexpr std::array<std::string_view, 12> Months{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (text.size() != 12 || text[3] != ' ' || text[6] != ' ')
        return std::nullopt;
    Fields f;
    f.month = 0;
    for (std::size_t i = 0; i < Months.size(); ++i) {
        if (text.substr(0, 3) == Months[i])
            f.month = static_cast<int>(i) + 1;
    }
    const std::string_view day = text.substr(4, 2);
    // A day below 10 is padded with a space, so " 1" is read as one digit from position 1.
    std::size_t at = day[0] == ' ' ? 1 : 0;
    if (f.month == 0 || !Digits(day, at, 2 - at, f.day))
        return std::nullopt;
    std::size_t rest = 7;
    // In "May  1 12:34" position 9 is the colon; in "May  1  2020" it is a digit of the year,
    // which starts at 8.
    if (text[9] == ':') {
        if (!Digits(text, rest, 2, f.hour) || !Expect(text, rest, ':') || !Digits(text, rest, 2, f.minute) || !ValidFields(f))
            return std::nullopt;
        // The latest such time that is not after now.
        std::tm today{};
        localtime_r(&now, &today);
        // Next year is tried first, as a file dated just after New Year may be read on 31
        // December.
        for (int year = today.tm_year + 1900 + 1; year >= today.tm_year + 1900 - 1; --year) {
            f.year = year;
            const std::optional<std::int64_t> seconds = LocalSeconds(f);
            // One day past now is still accepted. With now at 1 March 2024, "Dec 25 10:00" fails
            // for 2025 and 2024 and becomes 2023.
            if (seconds && *seconds <= static_cast<std::int64_t>(now) + 86400)
                return seconds;
        }
        return std::nullopt;
    }
    rest = 8;
    if (text[7] != ' ' || !Digits(text, rest, 4, f.year) || !ValidFields(f))
        return std::nullopt;
    return LocalSeconds(f);
}

} // namespace

std::optional<std::int64_t> ParseListingTime(std::string_view text, std::time_t now)
{
    if (const std::optional<std::int64_t> iso = ParseIso(text))
        return iso;
    return ParseTreeDefault(text, now);
}

} // namespace corvasel
