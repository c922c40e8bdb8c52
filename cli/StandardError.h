#pragma once

#include <string_view>

namespace corvasel {

// Writes all of bytes to standard error, again after a signal. A message that
// cannot be written (stderr closed or full) is dropped: it must not end a run.
void WriteToStandardError(std::string_view bytes);

} // namespace corvasel
