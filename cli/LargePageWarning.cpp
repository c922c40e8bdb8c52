#include "LargePageWarning.h"

#include <sys/stat.h>

namespace corvasel {

std::string LargePageWarning(std::uintmax_t pageBytes)
{
    if (pageBytes <= LargePageBytes)
        return {};
    // Whole megabytes, rounded up: a page just over the limit never reads as
    // the limit itself.
    const std::uintmax_t megabytes = (pageBytes + 999'999) / 1'000'000;
    return "corvasel: the page is " + std::to_string(megabytes) + " MB; browsers may not open a page this large: use --split\n";
}

std::string LargePageWarningFor(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return LargePageWarning(static_cast<std::uintmax_t>(status.st_size));
}

} // namespace corvasel
