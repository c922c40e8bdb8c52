#include "PartWriter.h"

#include "base/AllSignalsBlocked.h"
#include "output/page/Big5.h"
#include "PartFolder.h"

#include <algorithm>
#include <pthread.h>
#include <system_error>
#include <utility>

namespace corvasel {

PartWriter::PartWriter(const PartFolder& folder, std::size_t queueBytes)
    : PartWriter([&folder](const std::string& fileName, std::string_view bytes, const StopCheck& stop) { folder.write(fileName, bytes, stop); },
                 folder.stopCheck(), queueBytes)
{
}

PartWriter::PartWriter(Sink sink, StopCheck callerStop, std::size_t queueBytes)
    : m_sink(std::move(sink))
    , m_callerStop(std::move(callerStop))
    , m_limit(queueBytes)
{
    start();
}

// The part under way is finished (a file half written would be no use, and
// the folder goes with a run that does not publish); the rest is dropped.
PartWriter::~PartWriter()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

void PartWriter::start()
{
    try {
        const AllSignalsBlocked blocked;
        m_thread = std::jthread([this](const std::stop_token& stop) { run(stop); });
    } catch (const std::system_error&) {
        // No thread to spare: each part is written as it is handed over.
    }
}

void PartWriter::write(std::string fileName, std::string text)
{
    if (!m_thread.joinable()) {
        const Part part{std::move(fileName), std::move(text), 0};
        writeOut(part, m_callerStop);
        return;
    }
    const std::size_t bytes = fileName.size() + text.size();
    {
        std::unique_lock lock(m_mutex);
        if (!m_error && !hasRoomFor(bytes)) {
            ++m_waits;
            m_room.wait(lock, [&] { return m_error || hasRoomFor(bytes); });
        }
        throwFirstError();
        m_queue.push_back({std::move(fileName), std::move(text), bytes});
        ++m_unwritten;
        m_queuedBytes += bytes;
        m_peakBytes = std::max(m_peakBytes, m_queuedBytes);
    }
    m_work.notify_one();
}

void PartWriter::finish()
{
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [this] { return m_error || m_unwritten == 0; });
    throwFirstError();
}

std::size_t PartWriter::peakQueuedBytes() const
{
    const std::lock_guard lock(m_mutex);
    return m_peakBytes;
}

std::size_t PartWriter::handOffsThatWaited() const
{
    const std::lock_guard lock(m_mutex);
    return m_waits;
}

// A part's bytes count until it is written, so that the bound holds the
// part under way too.
bool PartWriter::hasRoomFor(std::size_t bytes) const { return m_queuedBytes == 0 || m_queuedBytes + bytes <= m_limit; }

void PartWriter::throwFirstError() const
{
    if (m_error)
        std::rethrow_exception(m_error);
}

void PartWriter::run(const std::stop_token& stop)
{
    ::pthread_setname_np(::pthread_self(), ThreadName);
    const StopCheck stopCheck = [&stop] { return stop.stop_requested(); };
    std::unique_lock lock(m_mutex);
    while (m_work.wait(lock, stop, [this] { return !m_queue.empty(); }) && !stop.stop_requested()) {
        Part part = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        std::exception_ptr error;
        try {
            writeOut(part, stopCheck);
        } catch (...) {
            error = std::current_exception();
        }
        const std::size_t bytes = part.bytes;
        part = {}; // its memory goes before its room is given back
        lock.lock();
        --m_unwritten;
        m_queuedBytes -= bytes;
        if (error && !m_error) {
            // Nothing after a failed part is written: the run fails with it.
            m_error = error;
            m_unwritten -= m_queue.size();
            m_queue.clear();
            m_queuedBytes = 0;
        }
        m_room.notify_all();
    }
}

void PartWriter::writeOut(const Part& part, const StopCheck& stop)
{
    m_bytes.clear();
    AppendBig5(m_bytes, part.text);
    m_sink(part.fileName, m_bytes, stop);
}

} // namespace corvasel
