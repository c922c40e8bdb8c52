/*
 * Sends bytes straight to the standard error descriptor, without stdio's buffer.
 */
#include "StandardError.h"

#include <cerrno>
#include <unistd.h>

namespace corvasel {

void WriteToStandardError(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        // One write may take only part; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace corvasel
