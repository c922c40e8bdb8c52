#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvasel {

class PageFile;

// The page's text on its way into its file: each piece, UTF-8, is encoded to
// Big5 as it comes and written in blocks of a quarter megabyte, so that the
// page is never held whole. Nothing shows under the page's name before
// finish() has put the complete page in place.
class PageStream {
public:
    static constexpr std::size_t BlockSize = 1 << 18;

    explicit PageStream(PageFile& page);

    // Throws std::runtime_error for a character Big5 cannot carry,
    // std::system_error, or Stopped.
    void append(std::string_view utf8);
    PageStream& operator+=(std::string_view utf8)
    {
        append(utf8);
        return *this;
    }

    // Writes what is left and puts the page in place.
    void finish();

private:
    PageFile& m_page;
    std::string m_block;
};

} // namespace corvasel
