#pragma once

#include "base/FileHandle.h"
#include "NameIndex.h"
#include "NameSink.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
// the caller's thread as it is handed over.
class IndexWriter final : public NameSink {
public:
    static constexpr std::size_t BatchBytes = std::size_t(64) << 10;
    static constexpr std::size_t QueuedBatches = 8;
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
    bool threaded() const { return m_threaded; }

private:
    void start();
    void run();
    void handOffWhenFull();
    void handOff();
    void take(const std::string& batch);
    void appendText(std::string_view text);
    void throwFirstError() const;

    StopCheck m_callerStop;
    bool m_threaded = false;
    std::atomic<bool> m_stopping{false};
    NameIndex m_index; // on the thread, once started
    std::size_t m_batchBytes;
    std::string m_batch; // the batch under way, on the caller's thread

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_room;
    std::deque<std::string> m_queue;  // guarded by m_mutex
    std::vector<std::string> m_spare; // guarded by m_mutex: taken batches, kept for their room
    std::size_t m_untaken = 0;        // guarded by m_mutex: batches queued or under way
    bool m_finishing = false;         // guarded by m_mutex
    bool m_finished = false;          // guarded by m_mutex
    std::exception_ptr m_error;       // guarded by m_mutex
    std::thread m_thread;             // last: started once the rest is made
};

} // namespace corvasel
