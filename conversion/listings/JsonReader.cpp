#include "JsonReader.h"

#include "BadListing.h"
#include "base/Stopped.h"
#include "base/Utf8.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvasel {

namespace {

constexpr std::size_t BufferSize = 1 << 20;
// A token longer than this is no name or path of any file system.
constexpr std::size_t MaxTokenLength = 1 << 20;

int HexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

JsonReader::JsonReader(int fd, std::string name, std::function<bool()> stop)
    : m_fd(fd)
    , m_name(std::move(name))
    , m_stop(std::move(stop))
    , m_buffer(BufferSize)
{
    struct stat status {};
    m_regularFile = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

void JsonReader::fail(const std::string& problem, bool atStart) const { throw BadListing(m_name, m_tokenLine, m_tokenByte, problem, atStart); }

bool JsonReader::fill()
{
    if (m_eof)
        return false;
    if (m_stop && m_stop())
        throw Stopped{};
    for (;;) {
        waitForBytes();
        const ssize_t got = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (got > 0) {
            m_at = 0;
            m_end = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            m_eof = true;
            return false;
        }
        // A stop signal brings a read from a pipe back.
        if (errno == EINTR && m_stop && m_stop())
            throw Stopped{};
        if (errno != EINTR)
            throw BadListing(m_name, m_line, m_byte, std::string("cannot be read: ") + std::strerror(errno));
    }
}

// A pipe may hold back its next bytes for any time: the wait is cut into
// short ones, so that a stop is seen on any thread, also where no signal
// reaches it.
void JsonReader::waitForBytes() const
{
    if (m_regularFile || !m_stop)
        return;
    pollfd wanted{m_fd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&wanted, 1, 100);
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return;
        if (m_stop())
            throw Stopped{};
    }
}

inline int JsonReader::peekByte()
{
    if (m_at == m_end && !fill())
        return -1;
    return static_cast<unsigned char>(m_buffer[m_at]);
}

inline int JsonReader::takeByte()
{
    const int c = peekByte();
    if (c < 0)
        return c;
    ++m_at;
    ++m_byte;
    if (c == '\n')
        ++m_line;
    return c;
}

void JsonReader::skipBlanks()
{
    for (;;) {
        if (m_at == m_end && !fill())
            return;
        const std::size_t start = m_at;
        while (m_at < m_end && IsBlank(static_cast<unsigned char>(m_buffer[m_at]))) {
            if (m_buffer[m_at] == '\n')
                ++m_line;
            ++m_at;
        }
        m_byte += m_at - start;
        if (m_at < m_end)
            return;
    }
}

JsonReader::Token JsonReader::next()
{
    for (;;) {
        skipBlanks();
        m_tokenByte = m_byte;
        m_tokenLine = m_line;
        const int c = peekByte();
        if (c < 0) {
            if (m_expect == Expect::Nothing && m_started)
                return Token::End;
            fail(m_started ? "the listing ends early" : "the listing is empty", !m_started);
        }
        switch (m_expect) {
        case Expect::Nothing: fail("more text after the end of the listing");
        case Expect::CommaOrEnd:
            takeByte();
            if (c == ',') {
                m_expect = m_inObject.back() ? Expect::Key : Expect::Value;
                continue;
            }
            if ((c == '}' && m_inObject.back()) || (c == ']' && !m_inObject.back())) {
                m_inObject.pop_back();
                afterValue();
                return c == '}' ? Token::EndObject : Token::EndArray;
            }
            fail(m_inObject.back() ? "expected ',' or '}'" : "expected ',' or ']'");
        case Expect::KeyOrEnd:
        case Expect::Key:
            takeByte();
            if (c == '}' && m_expect == Expect::KeyOrEnd) {
                m_inObject.pop_back();
                afterValue();
                return Token::EndObject;
            }
            if (c != '"')
                fail("expected a member's name in quotes");
            readString();
            skipBlanks();
            if (takeByte() != ':')
                fail("expected ':' after a member's name");
            m_expect = Expect::Value;
            return Token::Key;
        case Expect::ValueOrEnd:
            if (c == ']') {
                takeByte();
                m_inObject.pop_back();
                afterValue();
                return Token::EndArray;
            }
            return valueToken(c);
        case Expect::Value: return valueToken(c);
        }
    }
}

JsonReader::Token JsonReader::valueToken(int c)
{
    m_started = true;
    takeByte();
    switch (c) {
    case '{':
    case '[':
        if (m_inObject.size() >= MaxDepth)
            fail("nested too deeply");
        m_inObject.push_back(c == '{');
        m_expect = c == '{' ? Expect::KeyOrEnd : Expect::ValueOrEnd;
        return c == '{' ? Token::BeginObject : Token::BeginArray;
    case '"':
        readString();
        afterValue();
        return Token::String;
    case 't':
        readWord("rue");
        afterValue();
        return Token::True;
    case 'f':
        readWord("alse");
        afterValue();
        return Token::False;
    case 'n':
        readWord("ull");
        afterValue();
        return Token::Null;
    default: break;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
        readNumber(c);
        afterValue();
        return Token::Number;
    }
    fail("not JSON here");
}

void JsonReader::afterValue() { m_expect = m_inObject.empty() ? Expect::Nothing : Expect::CommaOrEnd; }

void JsonReader::readWord(std::string_view word)
{
    for (const char expected : word) {
        if (takeByte() != static_cast<unsigned char>(expected))
            fail("not JSON here");
    }
}

void JsonReader::readNumber(int first)
{
    m_text.assign(1, static_cast<char>(first));
    for (int c = peekByte(); (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; c = peekByte()) {
        m_text += static_cast<char>(takeByte());
        if (m_text.size() > 64)
            fail("a number too long");
    }
    if (m_text == "-")
        fail("not JSON here");
}

// The bytes up to the next quote, backslash or control character, taken
// from the buffer at once.
void JsonReader::takePlainBytes()
{
    while (m_at < m_end || fill()) {
        const std::size_t start = m_at;
        while (m_at < m_end) {
            const auto c = static_cast<unsigned char>(m_buffer[m_at]);
            if (c == '"' || c == '\\' || c < 0x20)
                break;
            ++m_at;
        }
        m_text.append(m_buffer.data() + start, m_at - start);
        m_byte += m_at - start;
        if (m_text.size() > MaxTokenLength)
            fail("a string too long");
        if (m_at < m_end)
            return;
    }
}

void JsonReader::readString()
{
    m_text.clear();
    for (;;) {
        takePlainBytes();
        const int c = takeByte();
        if (c < 0)
            fail("the listing ends inside a string");
        if (c == '"')
            return;
        if (c < 0x20)
            fail("a control character inside a string");
        if (m_text.size() >= MaxTokenLength)
            fail("a string too long");
        if (c != '\\') {
            m_text += static_cast<char>(c);
            continue;
        }
        const int escape = takeByte();
        switch (escape) {
        case '"': m_text += '"'; break;
        case '\\': m_text += '\\'; break;
        case '/': m_text += '/'; break;
        case 'b': m_text += '\b'; break;
        case 'f': m_text += '\f'; break;
        case 'n': m_text += '\n'; break;
        case 'r': m_text += '\r'; break;
        case 't': m_text += '\t'; break;
        case 'u': readUnicodeEscape(); break;
        default: fail("an unknown escape inside a string");
        }
    }
}

void JsonReader::readUnicodeEscape()
{
    const auto fourDigits = [this] {
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(takeByte());
            if (digit < 0)
                fail("a \\u escape without four hexadecimal digits");
            value = value * 16 + static_cast<char32_t>(digit);
        }
        return value;
    };
    char32_t c = fourDigits();
    if (c >= 0xD800 && c <= 0xDBFF && peekByte() == '\\') {
        takeByte();
        if (takeByte() != 'u')
            fail("a lone surrogate before another escape");
        const char32_t low = fourDigits();
        if (low >= 0xDC00 && low <= 0xDFFF) {
            AppendUtf8(m_text, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
            return;
        }
        AppendUtf8(m_text, 0xFFFD);
        c = low;
    }
    // A lone surrogate has no bytes of its own.
    AppendUtf8(m_text, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
}

void JsonReader::skipValue(Token first)
{
    if (first != Token::BeginObject && first != Token::BeginArray)
        return;
    std::size_t depth = 1;
    while (depth > 0) {
        const Token token = next();
        if (token == Token::BeginObject || token == Token::BeginArray)
            ++depth;
        else if (token == Token::EndObject || token == Token::EndArray)
            --depth;
    }
}

} // namespace corvasel
