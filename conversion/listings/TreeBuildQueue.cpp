/*
 * Records each call as a step and replays the steps on a TreeBuilder, normally on the worker's
 * thread. Steps gather in a batch that goes over when it is full or at finish(), and their order
 * is kept, since each one acts on the folder open at that point. The builder belongs to the worker
 * until finish() returns, so files() and folders() are to be asked after that.
 */
#include "TreeBuildQueue.h"

namespace corvasel {

namespace {

// Steps in one hand-off, and the bytes that may wait for the builder: a
// few batches, so that neither side waits for long nor holds much.
constexpr std::size_t BatchSteps = 4096;
constexpr std::size_t WaitingBytes = std::size_t(4) << 20;

} // namespace

TreeBuildQueue::TreeBuildQueue(ListingStore& store, StopCheck stop)
    : m_builder(store)
    , m_worker(
          "corvasel-build", WaitingBytes, [this](Batch& batch, const StopCheck&) { build(batch); }, std::move(stop))
{
    m_batch.reserve(BatchSteps);
}

void TreeBuildQueue::enterRoot()
{
    add({Step::Kind::EnterRoot, false, 0, 0, {}, {}});
    // Counted here, as the builder lags behind the calls and may not be read from this thread.
    ++m_open;
}

void TreeBuildQueue::enterFolder(std::string name)
{
    add({Step::Kind::Enter, false, 0, 0, std::move(name), {}});
    ++m_open;
}

void TreeBuildQueue::declareFolder(std::string name) { add({Step::Kind::Declare, false, 0, 0, std::move(name), {}}); }

void TreeBuildQueue::addFile(std::string name, std::uint64_t size, std::int64_t modified, bool timeKnown)
{
    add({Step::Kind::File, timeKnown, size, modified, std::move(name), {}});
}

void TreeBuildQueue::addUnopened(std::string name, std::string reason)
{
    add({Step::Kind::Unopened, false, 0, 0, std::move(name), std::move(reason)});
}

void TreeBuildQueue::markUnopened(std::string reason) { add({Step::Kind::MarkUnopened, false, 0, 0, {}, std::move(reason)}); }

void TreeBuildQueue::leaveFolder()
{
    add({Step::Kind::Leave, false, 0, 0, {}, {}});
    // A leave with no folder open must not wrap the count; the builder throws for it when it gets
    // to the step.
    if (m_open > 0)
        --m_open;
}

void TreeBuildQueue::add(Step step)
{
    // An estimate of the step's memory, by which the worker bounds what waits.
    m_batchBytes += sizeof(Step) + step.name.size() + step.reason.size();
    m_batch.push_back(std::move(step));
    if (m_batch.size() >= BatchSteps)
        handOver();
}

void TreeBuildQueue::handOver()
{
    if (m_batch.empty())
        return;
    const std::size_t bytes = m_batchBytes;
    Batch batch;
    batch.reserve(BatchSteps);
    // The swap leaves m_batch empty with its space reserved, and the byte count is reset as well
    // before the worker is called, so an error thrown there leaves no step to be handed over
    // twice.
    batch.swap(m_batch);
    m_batchBytes = 0;
    m_worker.handOver(std::move(batch), bytes);
}

void TreeBuildQueue::build(Batch& batch)
{
    for (Step& step : batch) {
        switch (step.kind) {
        case Step::Kind::EnterRoot: m_builder.enterRoot(); break;
        case Step::Kind::Enter: m_builder.enterFolder(std::move(step.name)); break;
        case Step::Kind::Declare: m_builder.declareFolder(std::move(step.name)); break;
        case Step::Kind::File: m_builder.addFile(std::move(step.name), step.size, step.modified, step.timeKnown); break;
        case Step::Kind::Unopened: m_builder.addUnopened(std::move(step.name), std::move(step.reason)); break;
        case Step::Kind::MarkUnopened: m_builder.markUnopened(std::move(step.reason)); break;
        case Step::Kind::Leave: m_builder.leaveFolder(); break;
        }
    }
}

TreeBuilder::Top TreeBuildQueue::finish(bool oneTopAlone)
{
    handOver();
    // The builder may be used from this thread once the worker is done; before that, the two would
    // race.
    m_worker.finish();
    return m_builder.finish(oneTopAlone);
}

} // namespace corvasel
