#pragma once

#include "base/BoundedQueueWorker.h"
#include "base/FileHandle.h"

#include <cstddef>
#include <functional>

namespace corvasel {

// Encodes and writes the numbers of an index's buckets (BucketFiles) on a
// thread of its own, so that the thread that folds and hashes the names goes
// on with the next ones meanwhile. Jobs are done in the order handed over;
// a hand-off waits while Bound jobs wait, the one under way included, so
// memory stays flat. The first error of a job comes back at the next
// hand-off or at finish(), on the caller's thread (BoundedQueueWorker).
class BucketEncoder {
public:
    // One batch's encoding; stop is what its writes ask.
    using Job = std::function<void(const StopCheck& stop)>;
    static constexpr std::size_t Bound = 2;
    // What ps and debuggers call its thread.
    static constexpr const char* ThreadName = "corvasel-bucket";

    // callerStop is what the writes ask where no thread can be started.
    explicit BucketEncoder(StopCheck callerStop);

    void handOver(Job job);
    // Waits until every job handed over is done; throws the first error.
    void finish();

private:
    BoundedQueueWorker<Job> m_worker;
};

} // namespace corvasel
