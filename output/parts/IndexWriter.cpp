#include "IndexWriter.h"

#include "PartFolder.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace corvasel {

namespace {

// A batch is a run of records, each a tag and what the call was given.
constexpr char ExpectEntries = 'X'; // 8 bytes of the count
constexpr char BeginFolder = 'F';   // 8 bytes of the id, then a text
constexpr char AddFile = 'f';       // a text
constexpr char EndFolder = 'E';
constexpr char EndOfIndex = 'Z'; // the index is whole: its last files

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
    : m_index(folder, fold, entriesPerPart, limits,
              [this] {
                  const StopCheck& stop = m_worker.stopCheck();
                  return stop && stop();
              })
    , m_batchBytes(batchBytes)
    , m_worker(
          ThreadName, QueuedBatches, [this](const std::string& batch, const StopCheck&) { take(batch); }, folder.stopCheck())
{
}

// What the thread holds is dropped: the run that destroys an unfinished
// index does not publish it.
IndexWriter::~IndexWriter() = default;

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

// Each batch costs one of the queue's places, whatever its size.
void IndexWriter::handOff()
{
    m_worker.handOver(std::move(m_batch), 1);
    m_batch.clear();
    m_batch.reserve(m_batchBytes);
}

void IndexWriter::finish()
{
    m_batch += EndOfIndex;
    handOff();
    m_worker.finish();
}

// Replays the batch's calls on the index; a stop (there is one only with a
// thread) ends it between two. The tags are this file's own: another is a
// batch misread, and indexing on from there would write a wrong index.
void IndexWriter::take(const std::string& batch)
{
    const char* at = batch.data();
    const char* const end = at + batch.size();
    while (at < end && !m_worker.stopping()) {
        const char tag = *at++;
        switch (tag) {
        case ExpectEntries: m_index.expectEntries(ReadRaw<std::uint64_t>(at)); break;
        case BeginFolder: {
            const auto id = ReadRaw<std::int64_t>(at);
            m_index.beginFolder(id, ReadText(at));
            break;
        }
        case AddFile: m_index.addFile(ReadText(at)); break;
        case EndFolder: m_index.endFolder(); break;
        case EndOfIndex: m_index.finish(); break;
        default: throw std::logic_error("the index's batch holds an unknown record " + std::to_string(static_cast<unsigned char>(tag)));
        }
    }
}

} // namespace corvasel
