/*
 * Closes shared folder descriptors and derives their budget from the process's limit.
 */
#include "SharedFolder.h"

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

namespace corvasel {

SharedFolder::~SharedFolder()
{
    ::close(m_fd);
    m_open.fetch_sub(1, std::memory_order_relaxed);
}

int DescriptorBudget()
{
    struct rlimit limit {};
    constexpr int Wanted = 128;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return Wanted;
    // A limit of 256 gives 32; 4 gives 0, raised to 1.
    return std::clamp(static_cast<int>(limit.rlim_cur / 8), 1, Wanted);
}

} // namespace corvasel
