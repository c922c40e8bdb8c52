#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvasel {

// Browsers stop loading a one-page listing somewhere above this size (the
// browser benchmark finds where); after a run whose page is larger, both
// programs say so and name the split page.
inline constexpr std::uintmax_t LargePageBytes = 300'000'000;

// The page's size in whole megabytes, rounded up so that a page just over
// the limit never reads as the limit itself; none for a page browsers open.
std::optional<std::uintmax_t> LargePageMegabytes(std::uintmax_t pageBytes);

// The same for the page file at path, as it now is; none where no regular
// file stands there.
std::optional<std::uintmax_t> LargePageMegabytesOf(const std::string& path);

} // namespace corvasel
