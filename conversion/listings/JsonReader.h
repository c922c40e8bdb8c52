#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

// Reads JSON from a descriptor one token at a time, holding no more than a
// buffer and the text of the token at hand, so that a listing of any size
// streams. Strings may carry bytes that are not UTF-8 as they are: tree -J
// writes a name's bytes so, and they are the name. Anything else that is not
// JSON, and a nesting deeper than MaxDepth, throws BadListing with the place.
class JsonReader {
public:
    enum class Token { BeginObject, EndObject, BeginArray, EndArray, Key, String, Number, True, False, Null, End };

    static constexpr std::size_t MaxDepth = 4096;

    // name: how errors name the listing. The descriptor stays the caller's.
    // stop is asked before each read of the descriptor (may be empty); true
    // throws Stopped.
    JsonReader(int fd, std::string name, std::function<bool()> stop = {});

    // The next token; End after the one top value and nothing but blanks.
    Token next();
    // Key and String: the decoded bytes; Number: its text.
    const std::string& text() const { return m_text; }
    // Skips the value whose first token next() has just returned.
    void skipValue(Token first);

    // Where the last token began, for messages.
    std::uint64_t line() const { return m_tokenLine; }
    std::uint64_t byte() const { return m_tokenByte; }
    const std::string& name() const { return m_name; }
    [[noreturn]] void fail(const std::string& problem, bool atStart = false) const;

private:
    enum class Expect { Value, ValueOrEnd, KeyOrEnd, Key, CommaOrEnd, Nothing };

    int peekByte();
    int takeByte();
    void skipBlanks();
    void readString();
    void takePlainBytes();
    void readUnicodeEscape();
    void readNumber(int first);
    void readWord(std::string_view word);
    Token valueToken(int c);
    void afterValue();
    bool fill();
    void waitForBytes() const;

    int m_fd;
    std::string m_name;
    std::function<bool()> m_stop;
    bool m_regularFile = true;
    std::vector<char> m_buffer;
    std::size_t m_at = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    std::uint64_t m_byte = 0; // of the next byte
    std::uint64_t m_line = 1;
    std::uint64_t m_tokenByte = 0;
    std::uint64_t m_tokenLine = 1;
    std::string m_text;
    std::vector<bool> m_inObject; // the open containers
    Expect m_expect = Expect::Value;
    bool m_started = false;
};

} // namespace corvasel
