#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

namespace corvasel {

// A file's modification time as a listing gives it, in seconds since the
// epoch: ISO 8601 ("2024-05-01T12:34:56+08:00", corvasel's and rclone's,
// also with a fraction, "Z" or no zone, which is local time) or tree -D's
// default ("May  1 12:34" within the half year before now, "May  1  2020"
// else). Nothing for a text in any other form.
std::optional<std::int64_t> ParseListingTime(std::string_view text, std::time_t now);

} // namespace corvasel
