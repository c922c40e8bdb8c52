/*
 * Counts the entries of /proc/self/fd, including the iterator's own descriptor, which cancels out
 * between readings.
 */
#include "OpenDescriptors.h"

#include <filesystem>

namespace corvasel::test {

int OpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace corvasel::test
