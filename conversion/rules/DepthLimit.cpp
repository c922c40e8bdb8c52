#include "DepthLimit.h"

#include "Trimmed.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace corvasel {

namespace {

// Optional sign, digits, optional fraction: nothing else (no exponent, no
// "inf"), so that what the box accepts is what a person reads as a number.
bool IsPlainDecimal(std::string_view text)
{
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    // A lone sign or point is refused for want of a digit, while "5." and ".5" pass.
    return digits > 0;
}

[[noreturn]] void Refuse(std::string_view text, const char* why) { throw std::runtime_error("depth limit \"" + std::string(text) + "\": " + why); }

} // namespace

std::int64_t DepthLimit(std::string_view text)
{
    if (text == UnlimitedDepthText)
        return UnlimitedDepth;

    std::string_view number = Trimmed(text, " \t");
    if (!IsPlainDecimal(number))
        Refuse(text, "not a number");
    if (number.front() == '+')
        number.remove_prefix(1); // from_chars takes no plus sign

    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size())
        Refuse(text, "not a number");

    const double floored = std::floor(value);
    if (floored < -32768.0 || floored > 32767.0)
        Refuse(text, "out of range");
    return static_cast<std::int64_t>(floored);
}

std::int64_t LevelsToRead(std::string_view text)
{
    try {
        return LevelsToRead(DepthLimit(text));
    } catch (const std::exception&) {
        return 1;
    }
}

} // namespace corvasel
