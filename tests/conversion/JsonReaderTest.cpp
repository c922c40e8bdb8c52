// The JSON of a listing read in blocks that threads lex beside the reader:
// its tokens in the listing's order, its errors at their places wherever a
// block is cut, its stop from a pipe that holds back its bytes.
#include "conversion/listings/BadListing.h"
#include "conversion/listings/JsonReader.h"
#include "base/Stopped.h"
#include "support/TempTree.h"

#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <charconv>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvasel {
namespace {

using Token = JsonReader::Token;

constexpr std::size_t Threads[] = {0, 1, 4};

// Reads a file, its descriptor closed however the reading ends.
class FileReading {
public:
    FileReading(const std::string& path, std::size_t threads, TimedMembers timed = {})
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
        , m_reader(m_fd, "nas.json", {}, std::move(timed), threads)
    {
    }
    ~FileReading() { ::close(m_fd); }
    JsonReader& reader() { return m_reader; }

private:
    int m_fd;
    JsonReader m_reader;
};

// "t-N" stands for N seconds.
std::optional<std::int64_t> TestSeconds(std::string_view text)
{
    std::int64_t value = 0;
    if (!text.starts_with("t-") || std::from_chars(text.data() + 2, text.data() + text.size(), value).ec != std::errc())
        return std::nullopt;
    return value;
}

struct Place {
    std::uint64_t line;
    std::uint64_t byte;
};

Place PlaceOf(const std::string& text, std::size_t at)
{
    return {1 + static_cast<std::uint64_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')), at};
}

// Many blocks of entries, a few of them on one line, and lines longer than
// a block (a long string) that the blocks around them share.
TEST(JsonReaderTest, TokensComeInTheListingsOrderWhereverTheBlocksAreCut)
{
    std::string text = "[\n";
    std::vector<Place> keys; // of each entry's "n"
    std::uint64_t line = 2;
    const int entries = 60000;
    for (int i = 0; i < entries; ++i) {
        text += i == 0 ? "" : ",";
        if (i % 7 == 0) {
            text += "\n";
            ++line;
        }
        text += "{";
        keys.push_back({line, text.size()});
        text += "\"n\":" + std::to_string(i) + ",\"t\":\"t-" + std::to_string(i) + "\",\"s\":\"";
        text += i % 20000 == 10 ? std::string(JsonReader::BlockSize + 1000, 'x') : "\\u00e9" + std::to_string(i);
        text += "\"}";
    }
    text += "\n]\n";
    ASSERT_GT(text.size(), 12 * JsonReader::BlockSize);
    test::TempTree tree;
    const std::string file = tree.file("nas.json", text);
    for (const std::size_t threads : Threads) {
        FileReading reading(file, threads, {{"t"}, TestSeconds});
        JsonReader& json = reading.reader();
        ASSERT_EQ(json.next(), Token::BeginArray);
        int entry = 0;
        for (Token token = json.next(); token != Token::EndArray; token = json.next(), ++entry) {
            ASSERT_EQ(token, Token::BeginObject);
            ASSERT_EQ(json.next(), Token::Key);
            ASSERT_EQ(json.text(), "n");
            ASSERT_EQ(json.line(), keys[entry].line) << "entry " << entry << ", " << threads << " threads";
            ASSERT_EQ(json.byte(), keys[entry].byte) << "entry " << entry << ", " << threads << " threads";
            ASSERT_EQ(json.next(), Token::Number);
            ASSERT_EQ(json.text(), std::to_string(entry));
            ASSERT_EQ(json.next(), Token::Key);
            ASSERT_EQ(json.next(), Token::String);
            ASSERT_EQ(json.workedOutTime(), LexedTokens::Token::Time::Seconds);
            ASSERT_EQ(json.workedOutSeconds(), entry);
            ASSERT_EQ(json.next(), Token::Key);
            ASSERT_EQ(json.text(), "s");
            ASSERT_EQ(json.next(), Token::String);
            ASSERT_EQ(json.workedOutTime(), LexedTokens::Token::Time::NotWorkedOut);
            if (entry % 20000 != 10)
                ASSERT_EQ(json.text(), "\xC3\xA9" + std::to_string(entry));
            else
                ASSERT_EQ(json.text().size(), JsonReader::BlockSize + 1000);
            ASSERT_EQ(json.next(), Token::EndObject);
        }
        EXPECT_EQ(entry, entries) << threads << " threads";
        EXPECT_EQ(json.next(), Token::End);
        EXPECT_EQ(json.line(), PlaceOf(text, text.size()).line);
        EXPECT_EQ(json.byte(), text.size());
    }
}

// Lines of one length, so that the first block ends after a known newline.
std::string LinesOver(std::size_t bytes)
{
    std::string text = "[\n";
    for (int i = 0; text.size() < bytes; ++i)
        text += "{\"type\":\"file\",\"name\":\"f" + std::to_string(100000 + i) + "\"},\n";
    return text;
}

std::size_t FirstCut(const std::string& text) { return text.rfind('\n', JsonReader::BlockSize - 1) + 1; }

std::string ErrorOf(const std::string& text, std::size_t threads)
{
    test::TempTree tree;
    FileReading reading(tree.file("nas.json", text), threads);
    try {
        for (Token token = reading.reader().next(); token != Token::End; token = reading.reader().next()) {}
    } catch (const BadListing& error) {
        return error.what();
    }
    return "no error";
}

std::string Expected(const std::string& text, std::size_t at, const std::string& problem)
{
    const Place place = PlaceOf(text, at);
    return "listing nas.json, line " + std::to_string(place.line) + " (byte " + std::to_string(place.byte) + "): " + problem;
}

TEST(JsonReaderTest, BadByteNextToABlocksEdgeIsNamedAtItsPlace)
{
    const std::string lines = LinesOver(3 * JsonReader::BlockSize);
    const std::size_t cut = FirstCut(lines);
    ASSERT_EQ(lines[cut - 1], '\n');
    struct Case {
        const char* what;
        std::string text;
        std::size_t at; // of the token that is wrong
        const char* problem;
    };
    std::vector<Case> cases;
    // The first byte of the second block.
    cases.push_back({"first byte of a block", lines.substr(0, cut) + "x" + lines.substr(cut), cut, "not JSON here"});
    // The last byte of the first block's last line, before its newline.
    cases.push_back({"last byte before the cut", lines.substr(0, cut - 2) + ";" + lines.substr(cut - 1), cut - 2, "expected ',' or ']'"});
    // A string that runs into the cut's newline.
    {
        const std::size_t open = lines.rfind("\"f", cut - 1) + 1;
        std::string text = lines.substr(0, cut - 1) + lines.substr(cut);
        text.replace(text.find('"', open) + 0, 1, "\n");
        cases.push_back({"string across the cut", text, open - 1, "a control character inside a string"});
    }
    // A line longer than a block, then a bad byte in the block after it.
    {
        std::string text = lines.substr(0, cut) + "\"" + std::string(JsonReader::BlockSize + 77, 'y') + "\",";
        text += "{\"type\":\"x\" ";
        const std::size_t at = text.size();
        text += "\"name\":\"a\"},\n" + lines.substr(cut);
        cases.push_back({"after a line longer than a block", text, at, "expected ',' or '}'"});
    }
    // An escape cut by a block's end within a long line.
    {
        std::string text = lines.substr(0, cut) + "\"" + std::string(JsonReader::BlockSize - 3, 'z');
        const std::size_t open = cut;
        text += "\\u12G4\"]\n";
        cases.push_back({"escape across a block's end", text, open, "a \\u escape without four hexadecimal digits"});
    }
    // The listing's end in the middle of a block of its own.
    {
        const std::string text = lines.substr(0, cut) + "{\"type\":\"file\"";
        cases.push_back({"end after the cut", text, text.size(), "the listing ends early"});
    }
    for (const Case& c : cases) {
        for (const std::size_t threads : Threads)
            EXPECT_EQ(ErrorOf(c.text, threads), Expected(c.text, c.at, c.problem)) << c.what << ", " << threads << " threads";
    }
}

// The writer's end of a pipe, closed at the latest after a while, so that
// a reader that does not stop ends with an error instead of waiting on.
class HeldPipe {
public:
    explicit HeldPipe(std::string bytes)
    {
        if (::pipe2(m_ends, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        ::fcntl(m_ends[1], F_SETFL, O_NONBLOCK);
        m_writer = std::thread([this, bytes = std::move(bytes)] {
            std::size_t done = 0;
            for (int i = 0; i < 100 && !m_release; ++i) {
                pollfd room{m_ends[1], POLLOUT, 0};
                if (done == bytes.size() || ::poll(&room, 1, 100) <= 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(done == bytes.size() ? 100 : 0));
                    continue;
                }
                const ssize_t wrote = ::write(m_ends[1], bytes.data() + done, bytes.size() - done);
                if (wrote > 0)
                    done += static_cast<std::size_t>(wrote);
            }
            ::close(m_ends[1]);
        });
    }
    ~HeldPipe()
    {
        m_release = true;
        m_writer.join();
        ::close(m_ends[0]);
    }
    int readEnd() const { return m_ends[0]; }

private:
    int m_ends[2] = {-1, -1};
    std::atomic<bool> m_release{false};
    std::thread m_writer;
};

TEST(JsonReaderTest, StopEndsTheReadingOfAPipeThatHoldsBackItsBytes)
{
    // More than the blocks read ahead, then nothing: the reader waits.
    const std::string lines = LinesOver(4 * JsonReader::BlockSize);
    for (const std::size_t threads : Threads) {
        HeldPipe pipe(lines);
        std::atomic<bool> stop{false};
        JsonReader json(
            pipe.readEnd(), "(standard input)", [&stop] { return stop.load(); }, {}, threads);
        const auto start = std::chrono::steady_clock::now();
        std::size_t tokens = 0;
        bool stopped = false;
        try {
            for (Token token = json.next(); token != Token::End; token = json.next()) {
                if (++tokens == 1000)
                    stop = true;
            }
        } catch (const Stopped&) {
            stopped = true;
        }
        EXPECT_TRUE(stopped) << threads << " threads";
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << threads << " threads";
        EXPECT_LT(tokens, lines.size() / 8) << "it stopped before the last block, " << threads << " threads";
    }
}

} // namespace
} // namespace corvasel
