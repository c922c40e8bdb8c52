#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

// Strings that follow one of these member names (a time's) are worked out
// where they are lexed, on the lexing thread.
struct TimedMembers {
    std::vector<std::string> names;
    std::function<std::optional<std::int64_t>(std::string_view)> seconds;
};

// What an entry's object says where it is flat (no member's value is an
// object or an array) and lies whole in one run of bytes: worked out beside
// the reader by the listing's format (an ObjectPreparer), the reader takes
// the object at once.
struct PreparedObject {
    enum class Kind : std::uint8_t { Skip, File, FlatEntry, Bad };
    Kind kind = Kind::Skip;
    bool isFolder = false;
    bool timeKnown = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::string folder; // FlatEntry: its folder's path below the top, each "/" a NUL
    std::string name;
    std::string problem;           // Bad: what is wrong
    std::uint32_t problemAt = 0;   // Bad: the token whose place it names, counted from the "{"
    std::uint32_t timedValues = 0; // the worked-out times among its tokens
};

// A flat object's member as a preparer sees it: kind String, Number, True,
// False or Null.
struct FlatMember {
    std::string_view name;
    std::uint8_t kind;
    std::string_view text;
    std::uint32_t at; // its value's token, counted from the "{"
};

// Fills out for an object's members; false: the object is to be read token
// by token, where the reader's state decides.
using ObjectPreparer = std::function<bool(const std::vector<FlatMember>& members, PreparedObject& out)>;

// The tokens of a run of JSON's bytes as they stand, before any grammar has
// seen them: each token's kind is told by its first byte alone, so that a
// run that begins between two tokens lexes the same wherever it is cut.
// Places are counted from the run's start.
struct LexedTokens {
    struct Token {
        enum class Kind : std::uint8_t { BeginObject, EndObject, BeginArray, EndArray, Comma, Colon, String, Number, True, False, Null, Bad, End };
        enum class Time : std::uint8_t { NotWorkedOut, Seconds, NoTime };
        Kind kind;
        std::uint8_t first; // the token's first byte
        Time time = Time::NotWorkedOut;
        bool prepared = false;        // BeginObject: see PreparedObject
        std::uint32_t byte;           // where it begins
        std::uint32_t line;           // the newlines before it
        std::uint32_t textAt = 0;     // String: decoded; Number: as written; Bad: the problem; prepared: its index
        std::uint32_t textLength = 0; // prepared: the object's tokens, "{" and "}" included
    };

    std::vector<Token> tokens;
    std::string text;
    std::vector<PreparedObject> prepared;
    std::vector<std::int64_t> seconds; // one for each token with Time::Seconds, in order
    // The bytes lexed whole, blanks included, and the newlines among them;
    // the rest begins a token that the next bytes complete.
    std::size_t lexedBytes = 0;
    std::uint64_t lexedLines = 0;

    std::string_view textOf(const Token& token) const { return std::string_view(text).substr(token.textAt, token.textLength); }
};

// Lexes bytes that begin between two tokens into out (cleared). Where a
// token is no JSON, a Bad token with the problem ends the tokens. Unless
// last, a token that the bytes' end cuts short is left for the next bytes;
// last: they are the listing's end, which an End token marks.
void LexJson(std::string_view bytes, bool last, const TimedMembers* timed, LexedTokens& out);

// Marks each flat object of the tokens that the preparer works out.
void PrepareFlatObjects(LexedTokens& lexed, const ObjectPreparer& preparer);

// The longest string a listing may hold: no name or path of any file system
// comes near it.
constexpr std::size_t MaxJsonTokenLength = 1 << 20;

} // namespace corvasel
