#pragma once

#include "base/BoundedQueueWorker.h"
#include "base/FileHandle.h"
#include "NameIndex.h"
#include "NameSink.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvasel {

class PartFolder;

// Builds a split page's index of names (NameIndex) on a thread of its own,
// so that folding, hashing and encoding the names overlap the walk. The
// entries are copied into batches, handed over in order; what waits is
// bounded in batches, so memory stays flat however large the tree.
//
// As with PartWriter, the thread never asks the run whether to stop; the
// first error of the index's writes ends the index, and the next hand-off or
// finish() throws it again on the caller's thread. Destroying the writer
// drops what waits. Where no thread can be started, each batch is taken on
// the caller's thread as it is handed over. The index's last files are
// written where its batches are taken: finish() hands over a batch that ends
// with the index's end.
class IndexWriter final : public NameSink {
public:
    static constexpr std::size_t BatchBytes = std::size_t(64) << 10;
    static constexpr std::size_t QueuedBatches = 32;
    // What ps and debuggers call its thread.
    static constexpr const char* ThreadName = "corvasel-index";

    IndexWriter(const PartFolder& folder, NameIndex::CaseFold fold, std::size_t entriesPerPart, NameIndexLimits limits = {},
                std::size_t batchBytes = BatchBytes);
    ~IndexWriter() override;
    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;

    // As NameIndex's; each may throw the first error of an earlier batch.
    void expectEntries(std::uint64_t entries);
    void beginFolder(std::int64_t id, std::string_view leafName) override;
    void addFile(std::string_view name) override;
    void endFolder() override;
    // Waits until the index is whole and written; throws its first error.
    void finish();

    // Whether the index is built on a thread of its own.
    bool threaded() const { return m_worker.threaded(); }

private:
    void handOffWhenFull();
    void handOff();
    void take(const std::string& batch);
    void appendText(std::string_view text);

    NameIndex m_index; // on the thread, once started
    std::size_t m_batchBytes;
    std::string m_batch;                      // the batch under way, on the caller's thread
    BoundedQueueWorker<std::string> m_worker; // last: its thread ends before the rest goes
};

} // namespace corvasel
