/*
 * Turns a run of JSON bytes into a flat list of tokens with their places and decoded text, then
 * marks the objects that can be taken in one step. LexJson clears the result and runs a Lexer over
 * the bytes; emit() appends the tokens in order, their text to one shared string and the
 * worked-out times to a list of seconds. A token that the end of a run cuts short is dropped
 * unless the run is the last, and lexedBytes then gives its start, from where the caller passes
 * the bytes again. PrepareFlatObjects works on finished tokens, so it has to come after LexJson.
 */
#include "JsonLexer.h"

#include "base/HexDigit.h"
#include "base/Utf8.h"

#include <algorithm>

namespace corvasel {

namespace {

using Token = LexedTokens::Token;

// The order of these bytes is not looked at here: a Number token hands on its text as written, for
// its consumer to convert.
bool IsNumberByte(unsigned char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

// A hand-written scanner over one contiguous run: no call per byte.
class Lexer {
public:
    // Without names m_timed is null, so isTimedName() says false at once and workOutTime(), which
    // needs m_timed, is not reached.
    Lexer(std::string_view bytes, bool last, const TimedMembers* timed, LexedTokens& out)
        : m_bytes(bytes)
        , m_last(last)
        , m_timed(timed && !timed->names.empty() ? timed : nullptr)
        , m_out(out)
    {
    }

    void run();

private:
    // Done: the method has read its part and m_at stands just behind it. Short: the run ended
    // inside the token and more bytes are to come, so nothing is emitted. Bad: no further bytes
    // can mend it, and lexing ends.
    enum class Outcome { Done, Short, Bad };

    void skipBlanks();
    Outcome string(std::string& text, const char*& problem);
    Outcome escape(std::string& text, const char*& problem);
    Outcome unicodeEscape(std::string& text, const char*& problem);
    Outcome fourDigits(char32_t& value, const char*& problem);
    Outcome word(std::string_view word);
    Outcome number(const char*& problem);
    void emit(Token::Kind kind, std::string_view text = {});
    void workOutTime(Token& token, std::string_view text);
    bool isTimedName(std::string_view text) const;

    std::string_view m_bytes;
    bool m_last;
    const TimedMembers* m_timed;
    LexedTokens& m_out;
    std::size_t m_at = 0;
    std::uint32_t m_lines = 0;
    // Set by run() before a token is scanned, so that emit() can still name its start after m_at
    // has moved on. Places have 32 bits, so a run has to stay below 4 GiB.
    std::uint32_t m_tokenByte = 0;
    std::uint32_t m_tokenLine = 0;
    std::string m_string;
    bool m_timedName = false;  // the last token was a time's member name
    bool m_timedValue = false; // ... followed by its ':'
};

// Newlines are counted here alone. A raw newline inside a string is a control character and makes
// the token Bad, so none is passed over elsewhere.
void Lexer::skipBlanks()
{
    const char* const bytes = m_bytes.data();
    const std::size_t size = m_bytes.size();
    std::size_t at = m_at;
    std::uint32_t lines = m_lines;
    while (at < size) {
        const char c = bytes[at];
        if (c == '\n')
            ++lines;
        else if (c != ' ' && c != '\t' && c != '\r')
            break;
        ++at;
    }
    m_at = at;
    m_lines = lines;
}

bool Lexer::isTimedName(std::string_view text) const
{
    return m_timed && std::find(m_timed->names.begin(), m_timed->names.end(), text) != m_timed->names.end();
}

void Lexer::workOutTime(Token& token, std::string_view text)
{
    if (text.empty())
        return; // no time at all, which the reader of the value tells
    // The list of seconds grows just when the token is marked Seconds, which lets a reader match
    // the two by counting. NoTime means the text was tried and is no time.
    const std::optional<std::int64_t> seconds = m_timed->seconds(text);
    token.time = seconds ? Token::Time::Seconds : Token::Time::NoTime;
    if (seconds)
        m_out.seconds.push_back(*seconds);
}

void Lexer::emit(Token::Kind kind, std::string_view text)
{
    // The End token stands behind the last byte and so gets 0.
    const auto first = m_tokenByte < m_bytes.size() ? static_cast<std::uint8_t>(m_bytes[m_tokenByte]) : std::uint8_t{0};
    Token token{kind,
                first,
                Token::Time::NotWorkedOut,
                false,
                m_tokenByte,
                m_tokenLine,
                static_cast<std::uint32_t>(m_out.text.size()),
                static_cast<std::uint32_t>(text.size())};
    m_out.text.append(text);
    // The flags carry a time's state over three tokens: its name sets m_timedName, the ':' turns
    // that into m_timedValue, and a String right after it is worked out. The old m_timedValue is
    // saved because this token overwrites it. A Lexer lives for one run, so a run that begins at
    // the value leaves its time NotWorkedOut.
    const bool timedValue = m_timedValue;
    m_timedValue = kind == Token::Kind::Colon && m_timedName;
    m_timedName = kind == Token::Kind::String && isTimedName(text);
    if (timedValue && kind == Token::Kind::String)
        workOutTime(token, text);
    m_out.tokens.push_back(token);
}

Lexer::Outcome Lexer::fourDigits(char32_t& value, const char*& problem)
{
    value = 0;
    for (int i = 0; i < 4; ++i) {
        // The digits may be split between two runs; the whole string is then lexed again from its
        // opening quote.
        if (m_at == m_bytes.size()) {
            if (!m_last)
                return Outcome::Short;
            problem = "a \\u escape without four hexadecimal digits";
            return Outcome::Bad;
        }
        const int digit = HexValue(m_bytes[m_at++]);
        if (digit < 0) {
            problem = "a \\u escape without four hexadecimal digits";
            return Outcome::Bad;
        }
        value = value * 16 + static_cast<char32_t>(digit);
    }
    return Outcome::Done;
}

Lexer::Outcome Lexer::unicodeEscape(std::string& text, const char*& problem)
{
    char32_t c = 0;
    if (const Outcome outcome = fourDigits(c, problem); outcome != Outcome::Done)
        return outcome;
    if (c >= 0xD800 && c <= 0xDBFF) {
        // The run may have been cut between the halves, and deciding now would spoil a good pair.
        if (m_at == m_bytes.size() && !m_last)
            return Outcome::Short;
        if (m_at < m_bytes.size() && m_bytes[m_at] == '\\') {
            ++m_at;
            if (m_at == m_bytes.size() && !m_last)
                return Outcome::Short;
            if (m_at == m_bytes.size() || m_bytes[m_at++] != 'u') {
                problem = "a lone surrogate before another escape";
                return Outcome::Bad;
            }
            char32_t low = 0;
            if (const Outcome outcome = fourDigits(low, problem); outcome != Outcome::Done)
                return outcome;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(text, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                return Outcome::Done;
            }
            AppendUtf8(text, 0xFFFD);
            c = low;
        }
    }
    // A lone surrogate has no bytes of its own.
    AppendUtf8(text, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
    return Outcome::Done;
}

Lexer::Outcome Lexer::escape(std::string& text, const char*& problem)
{
    if (m_at == m_bytes.size() && !m_last)
        return Outcome::Short;
    // -1 matches no case, so a listing that ends right after the backslash gets the default's
    // error.
    const int escape = m_at < m_bytes.size() ? static_cast<unsigned char>(m_bytes[m_at++]) : -1;
    switch (escape) {
    case '"': text += '"'; break;
    case '\\': text += '\\'; break;
    case '/': text += '/'; break;
    case 'b': text += '\b'; break;
    case 'f': text += '\f'; break;
    case 'n': text += '\n'; break;
    case 'r': text += '\r'; break;
    case 't': text += '\t'; break;
    case 'u': return unicodeEscape(text, problem);
    default: problem = "an unknown escape inside a string"; return Outcome::Bad;
    }
    return Outcome::Done;
}

// From just after the opening quote to just after the closing one.
Lexer::Outcome Lexer::string(std::string& text, const char*& problem)
{
    text.clear();
    const char* const bytes = m_bytes.data();
    const std::size_t size = m_bytes.size();
    for (;;) {
        const std::size_t start = m_at;
        std::size_t at = m_at;
        while (at < size) {
            const auto c = static_cast<unsigned char>(bytes[at]);
            if (c == '"' || c == '\\' || c < 0x20)
                break;
            ++at;
        }
        text.append(bytes + start, at - start);
        m_at = at;
        // Checked before more bytes are asked for, so that a string without an end is refused at
        // the limit instead of being carried from run to run.
        if (text.size() > MaxJsonTokenLength) {
            problem = "a string too long";
            return Outcome::Bad;
        }
        if (m_at == size) {
            if (!m_last)
                return Outcome::Short;
            problem = "the listing ends inside a string";
            return Outcome::Bad;
        }
        const auto c = static_cast<unsigned char>(bytes[m_at++]);
        if (c == '"')
            return Outcome::Done;
        if (c < 0x20) {
            problem = "a control character inside a string";
            return Outcome::Bad;
        }
        // An escape adds at least one byte, so a string already at the limit cannot take one.
        // Where an escape itself goes past the limit, the check above sees it on the next pass.
        if (text.size() >= MaxJsonTokenLength) {
            problem = "a string too long";
            return Outcome::Bad;
        }
        if (const Outcome outcome = escape(text, problem); outcome != Outcome::Done)
            return outcome;
    }
}

Lexer::Outcome Lexer::word(std::string_view word)
{
    for (const char expected : word) {
        if (m_at == m_bytes.size())
            return m_last ? Outcome::Bad : Outcome::Short;
        if (m_bytes[m_at++] != expected)
            return Outcome::Bad;
    }
    return Outcome::Done;
}

Lexer::Outcome Lexer::number(const char*& problem)
{
    const std::size_t start = m_at++;
    while (m_at < m_bytes.size() && IsNumberByte(static_cast<unsigned char>(m_bytes[m_at]))) {
        ++m_at;
        // The first byte counts too: 64 bytes are taken, and a 65th makes the number Bad.
        if (m_at - start > 64) {
            problem = "a number too long";
            return Outcome::Bad;
        }
    }
    // Digits at the end of a run may go on in the next one, "12" as "1234", so such a number is
    // whole only in the last run.
    if (m_at == m_bytes.size() && !m_last)
        return Outcome::Short;
    if (m_at - start == 1 && m_bytes[start] == '-') {
        problem = "not JSON here";
        return Outcome::Bad;
    }
    return Outcome::Done;
}

void Lexer::run()
{
    for (;;) {
        skipBlanks();
        // Noted before the token is scanned, so that a Short one is left out. For "[1, 2" with
        // more to come lexedBytes is 4: the blank is done with, the 2 is not.
        m_out.lexedBytes = m_at;
        m_out.lexedLines = m_lines;
        m_tokenByte = static_cast<std::uint32_t>(m_at);
        m_tokenLine = m_lines;
        if (m_at == m_bytes.size()) {
            if (m_last)
                emit(Token::Kind::End);
            return;
        }
        const auto c = static_cast<unsigned char>(m_bytes[m_at]);
        const char* problem = "not JSON here";
        Outcome outcome = Outcome::Done;
        Token::Kind kind = Token::Kind::Bad;
        switch (c) {
        case '{': kind = Token::Kind::BeginObject; break;
        case '}': kind = Token::Kind::EndObject; break;
        case '[': kind = Token::Kind::BeginArray; break;
        case ']': kind = Token::Kind::EndArray; break;
        case ',': kind = Token::Kind::Comma; break;
        case ':': kind = Token::Kind::Colon; break;
        case '"':
            ++m_at;
            kind = Token::Kind::String;
            outcome = string(m_string, problem);
            break;
        case 't':
            kind = Token::Kind::True;
            outcome = word("true");
            break;
        case 'f':
            kind = Token::Kind::False;
            outcome = word("false");
            break;
        case 'n':
            kind = Token::Kind::Null;
            outcome = word("null");
            break;
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                kind = Token::Kind::Number;
                outcome = number(problem);
            } else {
                outcome = Outcome::Bad;
            }
            break;
        }
        if (outcome == Outcome::Short)
            return;
        if (outcome == Outcome::Bad) {
            emit(Token::Kind::Bad, problem);
            return;
        }
        if (kind == Token::Kind::String) {
            emit(kind, m_string);
        } else if (kind == Token::Kind::Number) {
            emit(kind, m_bytes.substr(m_tokenByte, m_at - m_tokenByte));
        } else {
            // The kinds up to Colon are the one-byte tokens, which nothing has stepped over yet.
            // This rests on the order of the enumerators.
            if (kind <= Token::Kind::Colon)
                ++m_at;
            emit(kind);
        }
    }
}

} // namespace

void LexJson(std::string_view bytes, bool last, const TimedMembers* timed, LexedTokens& out)
{
    out.tokens.clear();
    out.text.clear();
    out.seconds.clear();
    out.prepared.clear();
    out.lexedBytes = 0;
    out.lexedLines = 0;
    // About a token every eight bytes, and the strings' bytes: no growing.
    out.tokens.reserve(bytes.size() / 8 + 16);
    out.text.reserve(bytes.size() / 2 + 16);
    Lexer(bytes, last, timed, out).run();
}

} // namespace corvasel

namespace corvasel {

namespace {

// Rests on String, Number, True, False and Null standing side by side in the enumeration.
bool IsScalar(Token::Kind kind) { return kind >= Token::Kind::String && kind <= Token::Kind::Null; }

// The members of the flat object whose "{" is at begin; the index of its
// "}", or 0 where it is not flat or not whole.
std::size_t FlatObjectAt(const LexedTokens& lexed, std::size_t begin, std::vector<FlatMember>& members)
{
    const std::vector<Token>& tokens = lexed.tokens;
    members.clear();
    std::size_t at = begin + 1;
    if (at < tokens.size() && tokens[at].kind == Token::Kind::EndObject)
        return at;
    // A pass needs four tokens: name, ':', value and the ',' or '}' behind it. With "{" at 0,
    // {"a":1} has its value at 3 and its "}" at 4. After a ',' another name must come, so {"a":1,}
    // gives 0. As the "}" lies behind begin, its index cannot be 0 itself.
    while (at + 3 < tokens.size()) {
        if (tokens[at].kind != Token::Kind::String || tokens[at + 1].kind != Token::Kind::Colon || !IsScalar(tokens[at + 2].kind))
            return 0;
        const Token& value = tokens[at + 2];
        // The views point into lexed.text, which must not change while the members are in use.
        members.push_back(
            {lexed.textOf(tokens[at]), static_cast<std::uint8_t>(value.kind), lexed.textOf(value), static_cast<std::uint32_t>(at + 2 - begin)});
        at += 3;
        if (tokens[at].kind == Token::Kind::EndObject)
            return at;
        if (tokens[at].kind != Token::Kind::Comma)
            return 0;
        ++at;
    }
    return 0;
}

} // namespace

void PrepareFlatObjects(LexedTokens& lexed, const ObjectPreparer& preparer)
{
    std::vector<FlatMember> members;
    std::vector<Token>& tokens = lexed.tokens;
    for (std::size_t begin = 0; begin < tokens.size(); ++begin) {
        if (tokens[begin].kind != Token::Kind::BeginObject)
            continue;
        // Where an object is not flat, just its "{" is passed over, so that flat objects inside it
        // are still tried.
        const std::size_t end = FlatObjectAt(lexed, begin, members);
        if (end == 0)
            continue;
        PreparedObject object;
        if (!preparer(members, object))
            continue;
        // A reader that jumps over the object has to move on in the list of seconds by this
        // number, or later times would get the wrong values.
        for (std::size_t i = begin + 1; i < end; ++i)
            object.timedValues += tokens[i].time == Token::Time::Seconds ? 1 : 0;
        tokens[begin].prepared = true;
        // A prepared "{" has no text, so its text fields hold the index of its PreparedObject and
        // its number of tokens, 5 for {"a":1}.
        tokens[begin].textAt = static_cast<std::uint32_t>(lexed.prepared.size());
        tokens[begin].textLength = static_cast<std::uint32_t>(end - begin + 1);
        lexed.prepared.push_back(std::move(object));
        begin = end;
    }
}

} // namespace corvasel
