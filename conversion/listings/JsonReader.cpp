/*
 * Reads a JSON listing from a file descriptor and hands it out token by token, checked against
 * JSON's grammar. next() pulls lexed tokens from the current block; when they run out, nextBlock()
 * takes the oldest block read ahead and fills the queue again. Where there are workers, blocks
 * that begin a line are lexed on them; the others are lexed on the reading thread, behind the
 * bytes the block before left unlexed. A block is shared with its worker until it is marked done.
 * After a BeginObject, takePrepared() may take the whole object instead of its tokens.
 */
#include "JsonReader.h"

#include "BadListing.h"
#include "base/Stopped.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace corvasel {

namespace {

// A block is lexed in well under a millisecond; a few wait per thread.
constexpr std::size_t MaxLexThreads = 4;

} // namespace

// Once handed over, bytes, lexed and error are the worker's until WaitUntilLexed() has seen done;
// taking the mutex there makes the worker's writes visible to the reading thread.
struct JsonReader::Block {
    std::string bytes; // read; once lexed, only what it left unlexed
    bool last = false;
    bool endsLine = false; // cut after a newline
    bool onWorker = false;
    int readError = 0; // the read after its bytes failed so
    // The block's own share, so that a worker can go on using it after prepareObjects() has put
    // another in its place.
    std::shared_ptr<const ObjectPreparer> preparer;
    LexedTokens lexed;
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable lexedNow;
    bool done = false; // guarded by mutex
};

// Leaves a core to the reading thread: 4 cores give 3 threads, 8 give 4. One core, or 0 where the
// number is unknown, gives none, and lexHere() does the work.
std::size_t JsonReader::DefaultLexThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return std::min<std::size_t>(MaxLexThreads, cores > 1 ? cores - 1 : 0);
}

// Up to 2 * lexThreads + 1 blocks wait read ahead: 9 for 4 threads, 1 for none. A descriptor that
// fstat() cannot tell about is treated like a pipe. The workers' callback holds this, so the
// reader must stay at its address.
JsonReader::JsonReader(int fd, std::string name, std::function<bool()> stop, TimedMembers timed, std::size_t lexThreads)
    : m_fd(fd)
    , m_name(std::move(name))
    , m_stop(std::move(stop))
    , m_timed(std::move(timed))
    , m_maxAhead(2 * lexThreads + 1)
{
    struct stat status {};
    m_regularFile = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    for (std::size_t i = 0; i < lexThreads; ++i) {
        m_lexers.push_back(std::make_unique<BoundedQueueWorker<std::shared_ptr<Block>>>(
            "corvasel-lex", m_maxAhead, [this](std::shared_ptr<Block>& block, const StopCheck&) { lexOnWorker(*block); }, m_stop));
    }
}

JsonReader::~JsonReader() = default;

// Names the place last stored by pull(), key() or takePrepared(), so that place must be set before
// a failure is reported.
void JsonReader::fail(const std::string& problem, bool atStart) const { throw BadListing(m_name, m_tokenLine, m_tokenByte, problem, atStart); }

// A Bad token brings the lexer's own problem, which says more than the caller's.
void JsonReader::failWith(const Lexed& token, const std::string& problem) const
{
    if (token.kind == Lexed::Kind::Bad && token.first != 0)
        fail(std::string(m_current->lexed.textOf(token)));
    fail(problem);
}

// A pipe may hold back its next bytes for any time: the wait is cut into
// short ones, so that a stop is seen on any thread, also where no signal
// reaches it.
void JsonReader::waitForBytes() const
{
    // Without a stop to watch for, the read itself may wait as long as it likes.
    if (m_regularFile || !m_stop)
        return;
    pollfd wanted{m_fd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&wanted, 1, 100);
        // A failed poll also returns, which leaves it to the read to report the error. A timeout
        // or an interrupted poll goes on to ask for a stop.
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return;
        if (m_stop())
            throw Stopped{};
    }
}

// Appends what one read gives: 0 at the end; -errno where it fails.
std::size_t JsonReader::readSome(std::string& bytes)
{
    if (m_stop && m_stop())
        throw Stopped{};
    const std::size_t had = bytes.size();
    // Leaves room for at least a quarter block. As readBlock() stops asking at BlockSize, a block
    // stays below one and a quarter, which is what it reserves.
    bytes.resize(std::max(had + BlockSize / 4, BlockSize));
    for (;;) {
        waitForBytes();
        const ssize_t got = ::read(m_fd, bytes.data() + had, bytes.size() - had);
        if (got >= 0) {
            bytes.resize(had + static_cast<std::size_t>(got));
            return static_cast<std::size_t>(got);
        }
        // A stop signal brings a read from a pipe back.
        if (errno == EINTR && m_stop && m_stop())
            throw Stopped{};
        if (errno != EINTR) {
            // Saved before other calls can change errno, and thrown as a plain int, which
            // readBlock() catches. The bytes go back to what earlier reads gave.
            const int error = errno;
            bytes.resize(had);
            throw error;
        }
    }
}

std::shared_ptr<JsonReader::Block> JsonReader::readBlock()
{
    auto block = std::make_shared<Block>();
    block->preparer = m_preparer;
    block->bytes.reserve(BlockSize + BlockSize / 4);
    block->bytes.swap(m_unread);
    try {
        // A pipe's block is what it has given by a newline, so that what
        // came is read before what is still to come is waited for.
        while (block->bytes.size() < BlockSize) {
            // Newlines are looked for from here on: what m_unread brought lies behind the last
            // newline of the block before and has none.
            const std::size_t had = block->bytes.size();
            if (readSome(block->bytes) == 0) {
                block->last = true;
                break;
            }
            if (!m_regularFile && block->bytes.find('\n', had) != std::string::npos)
                break;
        }
    } catch (const int error) {
        block->readError = error;
        block->last = true;
    }
    if (!block->last && block->readError == 0) {
        // Cuts behind the last newline and keeps the rest for the next block. With no newline the
        // block goes whole, and the next one may begin inside a token.
        const std::size_t newline = block->bytes.rfind('\n');
        if (newline != std::string::npos) {
            m_unread.assign(block->bytes, newline + 1);
            block->bytes.resize(newline + 1);
            block->endsLine = true;
        }
    }
    m_readAll = block->last || block->readError != 0;
    // Only a block that begins a line begins between two tokens.
    if (m_previousEndedLine && !m_lexers.empty() && block->readError == 0) {
        block->onWorker = true;
        // The workers take turns and may finish in any order; m_ahead keeps the blocks in the
        // order they were read.
        m_lexers[m_nextLexer]->handOver(block, 1);
        m_nextLexer = (m_nextLexer + 1) % m_lexers.size();
    }
    m_previousEndedLine = block->endsLine;
    return block;
}

void JsonReader::readAhead(bool mayWait)
{
    // With mayWait the first block may wait for a pipe's bytes; after that a pipe is read only
    // while poll() reports something there.
    while (!m_readAll && m_ahead.size() < m_maxAhead && (mayWait || m_regularFile || bytesWaiting())) {
        m_ahead.push_back(readBlock());
        mayWait = false;
    }
}

bool JsonReader::bytesWaiting() const
{
    pollfd wanted{m_fd, POLLIN, 0};
    return ::poll(&wanted, 1, 0) > 0;
}

void JsonReader::lexOnWorker(Block& block) const
{
    try {
        LexJson(block.bytes, block.last, &m_timed, block.lexed);
        if (block.preparer)
            PrepareFlatObjects(block.lexed, *block.preparer);
        // What stays is the start of a token that the end of the block cut short; nextBlock()
        // makes it the carry.
        block.bytes.erase(0, block.lexed.lexedBytes);
        block.bytes.shrink_to_fit();
    } catch (...) {
        block.error = std::current_exception();
    }
    {
        // Set on failure too, or the reading thread would wait forever.
        const std::lock_guard lock(block.mutex);
        block.done = true;
    }
    block.lexedNow.notify_one();
}

void JsonReader::WaitUntilLexed(Block& block)
{
    std::unique_lock lock(block.mutex);
    // The condition is tested before waiting, so a worker that finished earlier is not missed. Its
    // exception comes out here, on the reading thread.
    block.lexedNow.wait(lock, [&] { return block.done; });
    if (block.error)
        std::rethrow_exception(block.error);
}

void JsonReader::lexHere(Block& block)
{
    // The carry goes in front, so places count from its first byte. That fits m_baseByte, which
    // moves on by the lexed bytes alone: with 90 of 100 bytes lexed, the 10 carried ones begin the
    // next run at 90.
    std::string bytes = std::move(m_carry);
    bytes += block.bytes;
    LexJson(bytes, block.last, &m_timed, block.lexed);
    if (m_preparer)
        PrepareFlatObjects(block.lexed, *m_preparer);
    block.bytes.assign(bytes, block.lexed.lexedBytes);
}

void JsonReader::nextBlock()
{
    if (m_current) {
        m_baseByte += m_current->lexed.lexedBytes;
        m_baseLine += m_current->lexed.lexedLines;
        m_carry = std::move(m_current->bytes);
        // What the bytes before a failed read hold is taken first.
        if (m_current->readError != 0)
            throw BadListing(m_name, m_baseLine + 1, m_baseByte, std::string("cannot be read: ") + std::strerror(m_current->readError));
        m_current.reset();
    }
    // Waits for bytes only when no block is queued.
    readAhead(m_ahead.empty());
    if (m_ahead.empty())
        throw std::logic_error("a listing read past its end");
    std::shared_ptr<Block> block = std::move(m_ahead.front());
    m_ahead.pop_front();
    if (block->onWorker) {
        WaitUntilLexed(*block);
        m_carry.clear(); // it began a line: nothing was left before it
    } else {
        lexHere(*block);
    }
    m_current = std::move(block);
    m_nextToken = 0;
    m_nextSeconds = 0;
    readAhead(false);
}

JsonReader::Lexed JsonReader::pull()
{
    // A block may hold no token, being blank or just a part of one, hence a loop. It also makes
    // sure that tokens.size() - 1 below does not wrap.
    while (!m_current || m_nextToken == m_current->lexed.tokens.size())
        nextBlock();
    const std::vector<Lexed>& tokens = m_current->lexed.tokens;
    // Another core wrote them: asked for a little before they are needed.
    __builtin_prefetch(tokens.data() + std::min(m_nextToken + 16, tokens.size() - 1));
    const Lexed token = tokens[m_nextToken];
    // End is not stepped over, so asking again gives it again and does not call for another block.
    if (token.kind != Lexed::Kind::End)
        ++m_nextToken;
    m_tokenByte = m_baseByte + token.byte;
    m_tokenLine = 1 + m_baseLine + token.line;
    m_time = token.time;
    // The seconds stand in token order without gaps, so one counter beside m_nextToken finds the
    // right one.
    if (token.time == Lexed::Time::Seconds)
        m_seconds = m_current->lexed.seconds[m_nextSeconds++];
    return token;
}

JsonReader::Token JsonReader::next()
{
    for (;;) {
        const Lexed token = pull();
        if (token.kind == Lexed::Kind::End) {
            if (m_expect == Expect::Nothing && m_started)
                return Token::End;
            fail(m_started ? "the listing ends early" : "the listing is empty", !m_started);
        }
        switch (m_expect) {
        // fail() throws, so no case runs on into the next.
        case Expect::Nothing: fail("more text after the end of the listing");
        case Expect::CommaOrEnd:
            if (token.kind == Lexed::Kind::Comma) {
                // Key and Value, unlike KeyOrEnd and ValueOrEnd, take no closing bracket, which
                // refuses {"a":1,} and [1,].
                m_expect = m_inObject.back() ? Expect::Key : Expect::Value;
                continue;
            }
            if ((token.kind == Lexed::Kind::EndObject && m_inObject.back()) || (token.kind == Lexed::Kind::EndArray && !m_inObject.back())) {
                m_inObject.pop_back();
                afterValue();
                return token.kind == Lexed::Kind::EndObject ? Token::EndObject : Token::EndArray;
            }
            fail(m_inObject.back() ? "expected ',' or '}'" : "expected ',' or ']'");
        case Expect::KeyOrEnd:
        case Expect::Key:
            if (token.kind == Lexed::Kind::EndObject && m_expect == Expect::KeyOrEnd) {
                m_inObject.pop_back();
                afterValue();
                return Token::EndObject;
            }
            return key(token);
        case Expect::ValueOrEnd:
            if (token.kind == Lexed::Kind::EndArray) {
                m_inObject.pop_back();
                afterValue();
                return Token::EndArray;
            }
            return valueToken(token);
        case Expect::Value: return valueToken(token);
        }
    }
}

// A member's name and its ':', which the errors place at the name.
JsonReader::Token JsonReader::key(const Lexed& token)
{
    if (token.first != '"')
        fail("expected a member's name in quotes");
    // A token that begins with a quote and is no String is a Bad one, so failWith() reports the
    // lexer's problem.
    if (token.kind != Lexed::Kind::String)
        failWith(token, {});
    // Copied before the ':' is pulled, which may lie in the next block; the current block and its
    // text are given up then.
    m_text.assign(m_current->lexed.textOf(token));
    const std::uint64_t byte = m_tokenByte, line = m_tokenLine;
    const Lexed colon = pull();
    m_tokenByte = byte;
    m_tokenLine = line;
    if (colon.kind != Lexed::Kind::Colon)
        fail("expected ':' after a member's name");
    m_expect = Expect::Value;
    return Token::Key;
}

JsonReader::Token JsonReader::valueToken(const Lexed& token)
{
    m_started = true;
    switch (token.kind) {
    case Lexed::Kind::BeginObject:
    case Lexed::Kind::BeginArray: {
        // Bounds the nesting, and with it the size of m_inObject.
        if (m_inObject.size() >= MaxDepth)
            fail("nested too deeply");
        const bool object = token.kind == Lexed::Kind::BeginObject;
        m_inObject.push_back(object);
        m_expect = object ? Expect::KeyOrEnd : Expect::ValueOrEnd;
        return object ? Token::BeginObject : Token::BeginArray;
    }
    case Lexed::Kind::String:
        m_text.assign(m_current->lexed.textOf(token));
        afterValue();
        return Token::String;
    case Lexed::Kind::Number:
        m_text.assign(m_current->lexed.textOf(token));
        afterValue();
        return Token::Number;
    case Lexed::Kind::True: afterValue(); return Token::True;
    case Lexed::Kind::False: afterValue(); return Token::False;
    case Lexed::Kind::Null: afterValue(); return Token::Null;
    default: failWith(token, "not JSON here");
    }
}

// Looks at the level around the value, so a closing bracket has to be popped from m_inObject
// before this is called.
void JsonReader::afterValue() { m_expect = m_inObject.empty() ? Expect::Nothing : Expect::CommaOrEnd; }

// Set it before the first next() to reach the first blocks too: one handed to a worker keeps the
// preparer it was read with. Workers may call it at the same time, so it must not change shared
// state without a lock.
void JsonReader::prepareObjects(ObjectPreparer preparer) { m_preparer = std::make_shared<const ObjectPreparer>(std::move(preparer)); }

// To be called right after next() gave a BeginObject; null means the members are to be read token
// by token. The result lies in the current block, so use it before calling next() again, which may
// drop that block.
PreparedObject* JsonReader::takePrepared()
{
    if (!m_current || m_nextToken == 0 || m_expect != Expect::KeyOrEnd)
        return nullptr;
    LexedTokens& lexed = m_current->lexed;
    const std::size_t begin = m_nextToken - 1;
    const Lexed& open = lexed.tokens[begin];
    if (open.kind != Lexed::Kind::BeginObject || !open.prepared)
        return nullptr;
    PreparedObject& object = lexed.prepared[open.textAt];
    const auto placeAt = [&](std::size_t at) {
        m_tokenByte = m_baseByte + lexed.tokens[at].byte;
        m_tokenLine = 1 + m_baseLine + lexed.tokens[at].line;
    };
    if (object.kind == PreparedObject::Kind::Bad) {
        placeAt(begin + object.problemAt);
        fail(object.problem);
    }
    // Does what reading up to the "}" would have done. For {"a":1} with its "{" at token 10, the
    // next token is 15 and the place is that of the "}" at 14. The times inside are passed over as
    // well, and the object's level is closed.
    m_nextToken = begin + open.textLength;
    m_nextSeconds += object.timedValues;
    placeAt(m_nextToken - 1);
    m_inObject.pop_back();
    afterValue();
    return &object;
}

void JsonReader::skipValue(Token first)
{
    if (first != Token::BeginObject && first != Token::BeginArray)
        return;
    // Counts brackets instead of recursing. The skipped tokens still go through next(), so bad
    // grammar or an early end inside the value throws. A scalar has been read whole already and
    // needs no skipping.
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
