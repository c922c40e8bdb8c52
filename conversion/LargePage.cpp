/*
 * Turns a page's byte count into whole megabytes when it exceeds the browser limit.
 */
#include "LargePage.h"

#include <sys/stat.h>

namespace corvasel {

std::optional<std::uintmax_t> LargePageMegabytes(std::uintmax_t pageBytes)
{
    if (pageBytes <= LargePageBytes)
        return std::nullopt;
    // 300,000,001 bytes become 301.
    return (pageBytes + 999'999) / 1'000'000;
}

std::optional<std::uintmax_t> LargePageMegabytesOf(const std::string& path)
{
    struct stat status {};
    // lstat does not follow links, so a symbolic link at path gives none.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return LargePageMegabytes(static_cast<std::uintmax_t>(status.st_size));
}

} // namespace corvasel
