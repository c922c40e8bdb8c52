#include "PartWriter.h"

#include "output/page/Big5.h"
#include "PartFolder.h"

#include <utility>

namespace corvasel {

PartWriter::PartWriter(const PartFolder& folder, std::size_t queueBytes)
    : PartWriter([&folder](const std::string& fileName, std::string_view bytes, const StopCheck& stop) { folder.write(fileName, bytes, stop); },
                 folder.stopCheck(), queueBytes)
{
}

PartWriter::PartWriter(Sink sink, StopCheck callerStop, std::size_t queueBytes)
    : m_sink(std::move(sink))
    , m_worker(
          ThreadName, queueBytes, [this](const Part& part, const StopCheck& stop) { writeOut(part, stop); }, std::move(callerStop))
{
}

// The part under way is finished (a file half written would be no use, and
// the folder goes with a run that does not publish); the rest is dropped.
PartWriter::~PartWriter() = default;

// A part's bytes count until it is written, so that the bound holds the
// part under way too.
void PartWriter::write(std::string fileName, std::string text)
{
    const std::size_t bytes = fileName.size() + text.size();
    m_worker.handOver({std::move(fileName), std::move(text)}, bytes);
}

void PartWriter::finish() { m_worker.finish(); }

std::size_t PartWriter::peakQueuedBytes() const { return m_worker.peakQueuedCost(); }

std::size_t PartWriter::handOffsThatWaited() const { return m_worker.handOffsThatWaited(); }

void PartWriter::writeOut(const Part& part, const StopCheck& stop)
{
    m_bytes.clear();
    AppendBig5(m_bytes, part.text);
    m_sink(part.fileName, m_bytes, stop);
}

} // namespace corvasel
