/*
 * Queues jobs for a worker that calls each with a stop check.
 */
#include "BucketEncoder.h"

#include <utility>

namespace corvasel {

BucketEncoder::BucketEncoder(StopCheck callerStop)
    : m_worker(
        ThreadName, Bound, [](Job& job, const StopCheck& stop) { job(stop); }, std::move(callerStop))
{
}

// Each job takes one place of Bound, however many numbers it encodes.
void BucketEncoder::handOver(Job job) { m_worker.handOver(std::move(job), 1); }

void BucketEncoder::finish() { m_worker.finish(); }

} // namespace corvasel
