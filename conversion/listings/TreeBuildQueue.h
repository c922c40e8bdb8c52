#pragma once

#include "TreeBuilder.h"
#include "base/BoundedQueueWorker.h"
#include "base/FileHandle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvasel {

class ListingStore;

// A TreeBuilder on a thread of its own, fed in the order of the calls: the
// sorting and writing of each folder's record, about a third of a listing's
// reading, goes on while the next entries are parsed. The steps go over in
// batches; what waits is bounded. Where no thread starts, each batch is
// built on the caller's thread. An error of the store comes back at a later
// call, or at finish().
class TreeBuildQueue {
public:
    // stop: the caller's, asked only where no thread starts.
    TreeBuildQueue(ListingStore& store, StopCheck stop);

    void enterRoot();
    void enterFolder(std::string name);
    void declareFolder(std::string name);
    void addFile(std::string name, std::uint64_t size, std::int64_t modified, bool timeKnown);
    void addUnopened(std::string name, std::string reason);
    void markUnopened(std::string reason);
    void leaveFolder();
    // As the calls so far leave it, whether or not they are built yet.
    std::size_t openFolders() const { return m_open; }

    // Builds what waits, then as TreeBuilder::finish.
    TreeBuilder::Top finish(bool oneTopAlone);
    std::uint64_t files() const { return m_builder.files(); }
    std::uint64_t folders() const { return m_builder.folders(); }

private:
    struct Step {
        enum class Kind : std::uint8_t { EnterRoot, Enter, Declare, File, Unopened, MarkUnopened, Leave };
        Kind kind;
        bool timeKnown = false;
        std::uint64_t size = 0;
        std::int64_t modified = 0;
        std::string name;
        std::string reason;
    };
    using Batch = std::vector<Step>;

    void add(Step step);
    void handOver();
    void build(Batch& batch);

    TreeBuilder m_builder; // on the worker's thread until finish()
    Batch m_batch;
    std::size_t m_batchBytes = 0;
    std::size_t m_open = 0;
    BoundedQueueWorker<Batch> m_worker; // last: its thread uses the rest
};

} // namespace corvasel
