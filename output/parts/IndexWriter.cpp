#include "IndexWriter.h"

#include "base/AllSignalsBlocked.h"
#include "PartFolder.h"

#include <cstring>
#include <pthread.h>
#include <system_error>
#include <utility>

namespace corvasel {

namespace {

// A batch is a run of records, each a tag and what the call was given.
constexpr char ExpectEntries = 'X'; // 8 bytes of the count
constexpr char BeginFolder = 'F';   // 8 bytes of the id, then a text
constexpr char AddFile = 'f';       // a text
constexpr char EndFolder = 'E';

template<class Number> void AppendRaw(std::string& out, Number value)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

template<class Number> Number ReadRaw(const char*& at)
{
    Number value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

std::string_view ReadText(const char*& at)
{
    const auto size = ReadRaw<std::uint32_t>(at);
    const std::string_view text(at, size);
    at += size;
    return text;
}

} // namespace

IndexWriter::IndexWriter(const PartFolder& folder, NameIndex::CaseFold fold, std::size_t entriesPerPart, NameIndexLimits limits,
                         std::size_t batchBytes)
    : m_callerStop(folder.stopCheck())
    , m_index(folder, fold, entriesPerPart, limits, [this] { return m_threaded ? m_stopping.load() : m_callerStop(); })
    , m_batchBytes(batchBytes)
{
    start();
}

// What the thread holds is dropped: the run that destroys an unfinished
// index does not publish it.
IndexWriter::~IndexWriter()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work.notify_one();
    m_thread.join();
}

void IndexWriter::start()
{
    m_threaded = true;
    try {
        const AllSignalsBlocked blocked;
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        m_threaded = false; // no thread to spare: each batch is taken here
    }
}

void IndexWriter::expectEntries(std::uint64_t entries)
{
    m_batch += ExpectEntries;
    AppendRaw(m_batch, entries);
    handOffWhenFull();
}

void IndexWriter::beginFolder(std::int64_t id, std::string_view leafName)
{
    m_batch += BeginFolder;
    AppendRaw(m_batch, id);
    appendText(leafName);
    handOffWhenFull();
}

void IndexWriter::addFile(std::string_view name)
{
    m_batch += AddFile;
    appendText(name);
    handOffWhenFull();
}

void IndexWriter::endFolder()
{
    m_batch += EndFolder;
    handOffWhenFull();
}

void IndexWriter::appendText(std::string_view text)
{
    AppendRaw(m_batch, static_cast<std::uint32_t>(text.size()));
    m_batch += text;
}

void IndexWriter::handOffWhenFull()
{
    if (m_batch.size() >= m_batchBytes)
        handOff();
}

void IndexWriter::handOff()
{
    if (!m_threaded) {
        take(m_batch);
        m_batch.clear();
        return;
    }
    std::string next;
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_error || m_untaken < QueuedBatches; });
        throwFirstError();
        m_queue.push_back(std::move(m_batch));
        ++m_untaken;
        if (!m_spare.empty()) {
            next = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    m_work.notify_one();
    m_batch = std::move(next);
}

void IndexWriter::finish()
{
    if (!m_batch.empty())
        handOff();
    if (!m_threaded) {
        m_index.finish();
        return;
    }
    std::unique_lock lock(m_mutex);
    m_finishing = true;
    m_work.notify_one();
    m_room.wait(lock, [this] { return m_error || m_finished; });
    throwFirstError();
}

void IndexWriter::throwFirstError() const
{
    if (m_error)
        std::rethrow_exception(m_error);
}

void IndexWriter::run()
{
    ::pthread_setname_np(::pthread_self(), ThreadName);
    std::unique_lock lock(m_mutex);
    while (true) {
        m_work.wait(lock, [this] { return m_stopping || !m_queue.empty() || m_finishing; });
        if (m_stopping)
            return;
        const bool last = m_queue.empty();
        std::string batch;
        if (!last) {
            batch = std::move(m_queue.front());
            m_queue.pop_front();
        }
        lock.unlock();
        std::exception_ptr error;
        try {
            if (last)
                m_index.finish();
            else
                take(batch);
        } catch (...) {
            error = std::current_exception();
        }
        batch.clear();
        lock.lock();
        if (last)
            m_finished = true;
        else {
            --m_untaken;
            m_spare.push_back(std::move(batch));
        }
        if (error && !m_error) {
            // Nothing after a failed write is indexed: the run fails with it.
            m_error = error;
            m_untaken -= m_queue.size();
            m_queue.clear();
        }
        m_room.notify_all();
        if (last || m_error)
            return;
    }
}

// Replays the batch's calls on the index; a stop (there is one only with a
// thread) ends it between two.
void IndexWriter::take(const std::string& batch)
{
    const char* at = batch.data();
    const char* const end = at + batch.size();
    while (at < end && !m_stopping.load(std::memory_order_relaxed)) {
        switch (*at++) {
        case ExpectEntries: m_index.expectEntries(ReadRaw<std::uint64_t>(at)); break;
        case BeginFolder: {
            const auto id = ReadRaw<std::int64_t>(at);
            m_index.beginFolder(id, ReadText(at));
            break;
        }
        case AddFile: m_index.addFile(ReadText(at)); break;
        default: m_index.endFolder(); break;
        }
    }
}

} // namespace corvasel
