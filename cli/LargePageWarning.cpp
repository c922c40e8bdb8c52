/*
 * Turns a page's size, or the page file at a path, into one finished warning line with its line
 * break.
 */
#include "LargePageWarning.h"

#include "conversion/LargePage.h"

#include <optional>

namespace corvasel {

namespace {

std::string WarningLine(const std::optional<std::uintmax_t>& megabytes)
{
    // No figure gives an empty text, which callers can write without testing it.
    if (!megabytes)
        return {};
    return "corvasel: the page is " + std::to_string(*megabytes) + " MB; browsers may not open a page this large: use --split\n";
}

} // namespace

std::string LargePageWarning(std::uintmax_t pageBytes) { return WarningLine(LargePageMegabytes(pageBytes)); }

std::string LargePageWarningFor(const std::string& path) { return WarningLine(LargePageMegabytesOf(path)); }

} // namespace corvasel
