#include "Big5.h"

#include "base/TextBuffer.h"
#include "base/Utf8.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iconv.h>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace corvasel {

namespace {

// An iconv conversion, opened once for each thread that uses it (a handle
// holds its state, so two threads must never share one) and reset before
// every use.
class Converter {
public:
    Converter(const char* to, const char* from)
        : m_handle(::iconv_open(to, from))
    {
        if (m_handle == reinterpret_cast<iconv_t>(-1))
            throw std::system_error(errno, std::generic_category(), std::string("no conversion from ") + from + " to " + to);
    }
    ~Converter() { ::iconv_close(m_handle); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of input into output; false on an unconvertible character.
    bool convert(std::string_view input, std::string& output)
    {
        ::iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[16];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = ::iconv(m_handle, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

    iconv_t handle() const { return m_handle; }

private:
    iconv_t m_handle;
};

Converter& ToBig5()
{
    thread_local Converter converter("BIG5", "UTF-8");
    return converter;
}

Converter& FromBig5()
{
    thread_local Converter converter("UTF-8", "BIG5");
    return converter;
}

// A character counts as encodable only when it comes back unchanged, so a
// page never shows another character than the name holds.
bool RoundTrips(char32_t c)
{
    const std::string utf8 = Utf8Of(c);
    std::string big5, back;
    return ToBig5().convert(utf8, big5) && FromBig5().convert(big5, back) && back == utf8;
}

// A character's Big5 bytes: their count in the top byte, the bytes below;
// 0 while not known yet, NoBig5 where Big5 has none.
constexpr std::uint32_t NoBig5 = 0xFFFFFFFF;

std::uint32_t LookUpBig5Code(char32_t c)
{
    std::string big5;
    if (!ToBig5().convert(Utf8Of(c), big5) || big5.empty() || big5.size() > 3)
        return NoBig5;
    auto code = static_cast<std::uint32_t>(big5.size()) << 24;
    for (std::size_t k = 0; k < big5.size(); ++k)
        code |= static_cast<std::uint32_t>(static_cast<unsigned char>(big5[k])) << (8 * (big5.size() - 1 - k));
    return code;
}

// The tables are filled as characters come, from any thread: two threads
// that meet a new character at once both find the same answer.
std::uint32_t Big5Code(char32_t c)
{
    static std::vector<std::atomic<std::uint32_t>> codes(0x10000);
    if (c > 0xFFFF)
        return NoBig5; // Big5 has nothing beyond the basic plane
    std::atomic<std::uint32_t>& known = codes[c];
    std::uint32_t code = known.load(std::memory_order_relaxed);
    if (code == 0) {
        code = LookUpBig5Code(c);
        known.store(code, std::memory_order_relaxed);
    }
    return code;
}

std::string CodePointText(char32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

} // namespace

void AppendBig5(std::string& out, std::string_view utf8)
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t start = i;
        while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80)
            ++i;
        out.append(utf8.data() + start, i - start);
        if (i == utf8.size())
            return;
        const char32_t c = NextCodePoint(utf8, i);
        const std::uint32_t code = c == InvalidCodePoint ? NoBig5 : Big5Code(c);
        if (code == NoBig5)
            throw std::runtime_error("the page text cannot be written in Big5: "
                                     + (c == InvalidCodePoint ? std::string("a byte that is no UTF-8") : CodePointText(c)));
        for (std::uint32_t k = code >> 24; k > 0; --k)
            out += static_cast<char>((code >> (8 * (k - 1))) & 0xFF);
    }
}

std::string DecodeBig5(std::string_view big5)
{
    std::string utf8;
    if (!FromBig5().convert(big5, utf8))
        throw std::runtime_error("no Big5 text");
    return utf8;
}

bool Big5CanEncode(char32_t codePoint)
{
    if (codePoint < 0x80)
        return true;
    if (codePoint > 0xFFFF)
        return false; // Big5 has nothing beyond the basic plane
    enum Answer : unsigned char { Unknown, Carried, NotCarried };
    static std::vector<std::atomic<unsigned char>> answers(0x10000);
    std::atomic<unsigned char>& known = answers[codePoint];
    unsigned char answer = known.load(std::memory_order_relaxed);
    if (answer == Unknown) {
        answer = RoundTrips(codePoint) ? Carried : NotCarried;
        known.store(answer, std::memory_order_relaxed);
    }
    return answer == Carried;
}

std::string EncodeBig5(std::string_view utf8)
{
    TextBuffer buffer;
    buffer.append(utf8);
    return EncodeBig5(buffer, {});
}

std::string EncodeBig5(const TextBuffer& utf8, std::string_view suffix)
{
    // Big5 never needs more bytes than UTF-8 for the same character.
    std::string output(utf8.size() + suffix.size(), '\0');
    char* out = output.data();
    std::size_t outLeft = output.size();
    const iconv_t handle = ToBig5().handle();
    ::iconv(handle, nullptr, nullptr, nullptr, nullptr);

    std::string carry; // a character cut in two by a chunk boundary
    auto feed = [&](std::string_view piece, bool last) {
        std::string joined;
        if (!carry.empty()) {
            joined = carry + std::string(piece);
            piece = joined;
            carry.clear();
        }
        char* in = const_cast<char*>(piece.data());
        std::size_t inLeft = piece.size();
        while (inLeft > 0) {
            if (::iconv(handle, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1))
                continue;
            if (errno == EINVAL && !last) {
                carry.assign(in, inLeft);
                return;
            }
            const std::size_t offset = static_cast<std::size_t>(in - piece.data());
            throw std::runtime_error("the page text cannot be written in Big5 at byte " + std::to_string(offset) + " of a chunk");
        }
    };
    for (const std::string& chunk : utf8.chunks())
        feed(chunk, false);
    feed(suffix, true);
    output.resize(output.size() - outLeft);
    return output;
}

} // namespace corvasel
