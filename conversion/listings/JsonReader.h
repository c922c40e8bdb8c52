#pragma once

#include "JsonLexer.h"
#include "base/BoundedQueueWorker.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvasel {

// Reads JSON from a descriptor one token at a time, holding no more than a
// few blocks of it, so that a listing of any size streams. Strings may carry
// bytes that are not UTF-8 as they are: tree -J writes a name's bytes so,
// and they are the name. Anything else that is not JSON, and a nesting
// deeper than MaxDepth, throws BadListing with the place.
//
// The descriptor is read on the caller's thread in blocks cut after their
// last newline: no string holds a raw newline, so that each block begins
// between two tokens and is lexed (LexJson) on a worker thread while the
// caller takes the tokens of the blocks before, in their order. The grammar
// is the caller's alone, so that an error is the one the listing's first
// wrong byte makes, named at its place, whichever thread met it. A block
// that holds no newline, a line longer than a block, is lexed on the
// caller's thread together with what the block before left unlexed.
class JsonReader {
public:
    enum class Token { BeginObject, EndObject, BeginArray, EndArray, Key, String, Number, True, False, Null, End };

    static constexpr std::size_t MaxDepth = 4096;
    // What one block is read up to; a block lexed on the caller's thread
    // may hold more, what the block before left.
    static constexpr std::size_t BlockSize = std::size_t(256) << 10;

    // name: how errors name the listing. The descriptor stays the caller's.
    // stop is asked before each read of the descriptor (may be empty); true
    // throws Stopped. timed: member names whose string values are worked
    // out on the lexing threads. lexThreads: the threads beside the
    // caller's that lex; 0 lexes on the caller's.
    JsonReader(int fd, std::string name, std::function<bool()> stop = {}, TimedMembers timed = {}, std::size_t lexThreads = DefaultLexThreads());
    ~JsonReader();
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    static std::size_t DefaultLexThreads();

    // The next token; End after the one top value and nothing but blanks.
    Token next();
    // Key and String: the decoded bytes; Number: its text.
    const std::string& text() const { return m_text; }
    // A String that follows a timed member's name: whether it holds a time
    // and its seconds, where the lexing worked them out.
    LexedTokens::Token::Time workedOutTime() const { return m_time; }
    std::int64_t workedOutSeconds() const { return m_seconds; }
    // From the blocks read after this on, flat objects are worked out by
    // the preparer on the lexing threads.
    void prepareObjects(ObjectPreparer preparer);
    // Right after next() has returned BeginObject: what the preparer made
    // of the object, which is then taken whole (next() goes on after its
    // "}"); nothing where it made nothing. Throws the object's BadListing
    // where it found one, at its place. Valid until the next call.
    PreparedObject* takePrepared();
    // Skips the value whose first token next() has just returned.
    void skipValue(Token first);

    // Where the last token began, for messages.
    std::uint64_t line() const { return m_tokenLine; }
    std::uint64_t byte() const { return m_tokenByte; }
    const std::string& name() const { return m_name; }
    [[noreturn]] void fail(const std::string& problem, bool atStart = false) const;

private:
    enum class Expect { Value, ValueOrEnd, KeyOrEnd, Key, CommaOrEnd, Nothing };
    struct Block;
    using Lexed = LexedTokens::Token;

    Lexed pull();
    void nextBlock();
    // mayWait: for a pipe's bytes to come; else only what it holds is read.
    void readAhead(bool mayWait);
    bool bytesWaiting() const;
    std::shared_ptr<Block> readBlock();
    std::size_t readSome(std::string& bytes);
    void waitForBytes() const;
    void lexHere(Block& block);
    void lexOnWorker(Block& block) const;
    static void WaitUntilLexed(Block& block);
    Token valueToken(const Lexed& token);
    Token key(const Lexed& token);
    void afterValue();
    [[noreturn]] void failWith(const Lexed& token, const std::string& problem) const;

    int m_fd;
    std::string m_name;
    std::function<bool()> m_stop;
    TimedMembers m_timed;
    std::shared_ptr<const ObjectPreparer> m_preparer;
    bool m_regularFile = true;

    // The blocks read, from the one whose tokens are taken on.
    std::shared_ptr<Block> m_current;
    std::size_t m_nextToken = 0;
    std::size_t m_nextSeconds = 0;
    std::deque<std::shared_ptr<Block>> m_ahead;
    std::size_t m_maxAhead;
    std::string m_unread; // the bytes read after the last block's last newline
    std::string m_carry;  // what the block before left unlexed
    bool m_readAll = false;
    bool m_previousEndedLine = true;
    std::uint64_t m_baseByte = 0; // of the current block's first byte (its carry's)
    std::uint64_t m_baseLine = 0; // newlines before it

    std::uint64_t m_tokenByte = 0;
    std::uint64_t m_tokenLine = 1;
    std::string m_text;
    LexedTokens::Token::Time m_time = LexedTokens::Token::Time::NotWorkedOut;
    std::int64_t m_seconds = 0;
    std::vector<bool> m_inObject; // the open containers
    Expect m_expect = Expect::Value;
    bool m_started = false;

    std::vector<std::unique_ptr<BoundedQueueWorker<std::shared_ptr<Block>>>> m_lexers; // last: their threads use the rest
    std::size_t m_nextLexer = 0;
};

} // namespace corvasel
