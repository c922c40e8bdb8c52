#pragma once

#include "base/BoundedQueueWorker.h"
#include "base/FileHandle.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace corvasel {

class PartFolder;

// Encodes and writes a split page's part files on a thread of its own, so
// that the walk goes on while the kernel creates them. Parts are written in
// the order they are handed over. What waits is bounded in bytes: a hand-off
// waits while the parts not yet written hold the bound (one part larger than
// it is taken alone), so memory stays flat however large the tree.
//
// The thread never asks the run whether to stop: the host may answer on its
// own thread only. The first error of a write (what PartFolder::write
// throws, or a text Big5 cannot carry) ends the writing; the next hand-off or
// finish() throws it again on the caller's thread. Destroying the writer
// drops the parts still waiting and waits for the one under way: a stopped
// or failed run writes no more.
class PartWriter {
public:
    // Writes one file: its name, its bytes, and what a call that a signal
    // interrupted asks before it tries again.
    using Sink = std::function<void(const std::string& fileName, std::string_view bytes, const StopCheck& stop)>;

    static constexpr std::size_t QueueBytes = std::size_t(4) << 20;
    // What ps and debuggers call its thread.
    static constexpr const char* ThreadName = "corvasel-parts";

    explicit PartWriter(const PartFolder& folder, std::size_t queueBytes = QueueBytes);
    // callerStop is asked when the parts are written on the caller's own
    // thread, as they are when no thread can be started.
    PartWriter(Sink sink, StopCheck callerStop, std::size_t queueBytes = QueueBytes);
    ~PartWriter();
    PartWriter(const PartWriter&) = delete;
    PartWriter& operator=(const PartWriter&) = delete;

    // Hands over a part: text in UTF-8, written in Big5 as fileName. Waits
    // while the queue is full. Throws the first error of an earlier write.
    void write(std::string fileName, std::string text);
    // Waits until every part handed over is on its file; throws the first
    // error of a write.
    void finish();

    // The most bytes that waited at once, the part under way included.
    std::size_t peakQueuedBytes() const;
    // How many hand-offs had to wait for room.
    std::size_t handOffsThatWaited() const;

private:
    struct Part {
        std::string fileName;
        std::string text;
    };

    void writeOut(const Part& part, const StopCheck& stop);

    Sink m_sink;
    std::string m_bytes;               // the part's Big5, on the thread that writes it
    BoundedQueueWorker<Part> m_worker; // last: its thread ends before the rest goes
};

} // namespace corvasel
