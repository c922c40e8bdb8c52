/*
 * Builds the run's progress and completion texts from counts held as doubles.
 */
#include "RunTexts.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace corvasel {

std::string ShortestDecimal(double value)
{
    // The largest double has 309 digits before the point, so fixed notation fits and result.ec
    // needs no check.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string PercentText(double done, std::int64_t total)
{
    if (total == 0)
        throw std::runtime_error("files appeared after they were counted (percentage of 0 files)");
    // 2 of 3 files gives 66.67, shown as "66".
    const double quotient = done / static_cast<double>(total);
    return ShortestDecimal(std::floor(quotient * 100.0));
}

std::string CompletionCountText(double files) { return "一共有" + ShortestDecimal(files) + "個檔案!"; }

} // namespace corvasel
