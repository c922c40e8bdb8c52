#include "WorkerThread.h"

#include <cstring>
#include <pthread.h>

namespace corvasel {

void NameThisThread(const char* name) noexcept
{
    // A longer name is refused whole: cut it instead.
    char kept[16] = {};
    std::strncpy(kept, name, sizeof kept - 1);
    ::pthread_setname_np(::pthread_self(), kept);
}

} // namespace corvasel
