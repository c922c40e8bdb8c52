#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

// A text that only grows at its end, kept in fixed-size chunks so that a page
// of many megabytes never has to be copied to grow.
class TextBuffer {
public:
    void clear();
    void append(std::string_view text);
    TextBuffer& operator+=(std::string_view text)
    {
        append(text);
        return *this;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const std::vector<std::string>& chunks() const { return m_chunks; }
    std::string str() const;

private:
    static constexpr std::size_t ChunkSize = 1 << 20;
    std::vector<std::string> m_chunks;
    std::size_t m_size = 0;
};

} // namespace corvasel
