/*
 * Fills the last chunk before starting another, so every chunk but the last holds exactly
 * ChunkSize bytes, and appending never outgrows a chunk's reserved memory.
 */
#include "TextBuffer.h"

namespace corvasel {

void TextBuffer::clear()
{
    m_chunks.clear();
    m_size = 0;
}

void TextBuffer::append(std::string_view text)
{
    while (!text.empty()) {
        if (m_chunks.empty() || m_chunks.back().size() == ChunkSize) {
            m_chunks.emplace_back();
            m_chunks.back().reserve(ChunkSize);
        }
        std::string& chunk = m_chunks.back();
        const std::size_t room = ChunkSize - chunk.size();
        const std::size_t taken = text.size() < room ? text.size() : room;
        // With 10 bytes of room and 25 to add, 10 go here and 15 into a new chunk on the next
        // turn.
        chunk.append(text.substr(0, taken));
        text.remove_prefix(taken);
        m_size += taken;
    }
}

std::string TextBuffer::str() const
{
    std::string text;
    text.reserve(m_size);
    for (const std::string& chunk : m_chunks)
        text += chunk;
    return text;
}

} // namespace corvasel
