/*
 * Checks that text becomes Big5 bytes, or is refused, alike whichever call asks and whichever
 * thread it runs on. Fixed examples come first. Then four threads use the Big5 calls at once,
 * three of them over the whole basic plane, and their results are held against iconv, asked
 * afterwards on the test's own thread. The last test checks that TextBuffer, whose chunks the
 * boundary test encodes, gives back what was appended.
 */
#include "output/page/Big5.h"
#include "base/TextBuffer.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <latch>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace corvasel {
namespace {

TEST(Big5, KnowsWhatItCanCarry)
{
    for (const char32_t c : {U'a', U'~', U'中', U'檔', U'之', U'結'})
        EXPECT_TRUE(Big5CanEncode(c)) << static_cast<unsigned>(c);
    // U+24E2D ends in the same sixteen bits as 中 (U+4E2D), so a lookup that dropped the higher
    // bits would accept it.
    for (const char32_t c : {U'😀', U'\u0301', U'\u00FF', char32_t{0x24E2D}, U'\u2028', U'\uFFFD'})
        EXPECT_FALSE(Big5CanEncode(c)) << static_cast<unsigned>(c);
}

TEST(Big5, EncodesTraditionalChinese)
{
    // The expected text is split because "b" is a hex digit: written together, \xE5b would be read
    // as one escape.
    EXPECT_EQ(EncodeBig5("a中文b"),
              "a\xA4\xA4\xA4\xE5"
              "b");
    EXPECT_EQ(EncodeBig5(""), "");
}

TEST(Big5, RefusesWhatItCannotCarry)
{
    EXPECT_THROW(EncodeBig5("smile 😀"), std::runtime_error);
    // E4 B8 are the first two of the three bytes of 中 (E4 B8 AD): a character cut short must
    // throw, not vanish.
    EXPECT_THROW(EncodeBig5("cut \xE4\xB8"), std::runtime_error);
}

TEST(Big5, CharacterAcrossAChunkBoundaryAndSuffix)
{
    TextBuffer text;
    // One byte short of 1 MiB, so the three bytes of 中 lie on both sides of that mark. The
    // assertion on chunks() stops the test if no boundary was made.
    const std::string filler((1 << 20) - 1, 'x');
    text.append(filler);
    text.append("中文");
    ASSERT_GT(text.chunks().size(), 1u);
    const std::string encoded = EncodeBig5(text, "\r\n");
    EXPECT_EQ(encoded, filler + "\xA4\xA4\xA4\xE5\r\n");
}

struct Character {
    char32_t code;
    std::string utf8;
};

// Every character of the basic plane but ASCII and the surrogates.
std::vector<Character> BasicPlaneCharacters()
{
    std::vector<Character> characters;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        std::string utf8;
        // Two bytes below U+0800, three from there on: U+4E2D gives E4, B8 and, from the line both
        // share, AD.
        if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
        } else {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
        characters.push_back({c, utf8});
    }
    return characters;
}

// A conversion of the test's own, as the C library gives it.
std::optional<std::string> Converted(const char* to, const char* from, const std::string& input)
{
    const iconv_t handle = ::iconv_open(to, from);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char buffer[16];
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const bool done = ::iconv(handle, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    ::iconv_close(handle);
    return done ? std::optional<std::string>(std::string(buffer, out)) : std::nullopt;
}

// The page's text is encoded on the walk's thread and the parts on another,
// while names are escaped by what Big5 can carry: the tables filled as they
// go and the conversions behind them must give every thread the right bytes.
TEST(Big5, EncodesAlikeOnSeveralThreadsAtOnce)
{
    const std::vector<Character> characters = BasicPlaneCharacters();
    const std::size_t count = characters.size();
    // Sized before the threads start, and each written by one thread only, so the results need no
    // lock.
    std::vector<signed char> carried(count);
    std::vector<std::optional<std::string>> appended(count), encoded(count);
    std::vector<std::string> decoded(count);
    // The count must equal the number of threads below: with fewer arrivals they would wait for
    // ever.
    std::latch start(4);
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        start.arrive_and_wait();
        for (std::size_t i = 0; i < count; ++i)
            carried[i] = Big5CanEncode(characters[i].code) ? 1 : 0;
    });
    threads.emplace_back([&] {
        start.arrive_and_wait();
        for (std::size_t i = count; i-- > 0;) {
            std::string out;
            try {
                AppendBig5(out, characters[i].utf8);
                appended[i] = out;
            } catch (const std::runtime_error&) {
            }
        }
    });
    threads.emplace_back([&] {
        start.arrive_and_wait();
        for (std::size_t k = 0; k < count; ++k) {
            // Starts in the middle and wraps round: of 63,360 characters, k = 0 gives 31,680. The
            // threads before it go up and down, so they meet the same characters at different
            // moments.
            const std::size_t i = (k + count / 2) % count;
            try {
                encoded[i] = EncodeBig5(characters[i].utf8);
            } catch (const std::runtime_error&) {
            }
        }
    });
    threads.emplace_back([&] {
        start.arrive_and_wait();
        for (std::size_t i = 0; i < count; ++i)
            decoded[i] = DecodeBig5("\xA4\xA4\xA4\xE5");
    });
    for (std::thread& thread : threads)
        thread.join();

    std::size_t wrong = 0;
    for (std::size_t i = 0; i < count && wrong < 10; ++i) {
        const std::optional<std::string> big5 = Converted("BIG5", "UTF-8", characters[i].utf8);
        // A character counts as carried only if its bytes also lead back to it; a conversion that
        // works one way is not enough.
        const bool roundTrips = big5 && Converted("UTF-8", "BIG5", *big5) == characters[i].utf8;
        // AppendBig5 is expected to refuse an empty result or one over three bytes, where
        // EncodeBig5 must match iconv as it is.
        const std::optional<std::string> appendable = big5 && !big5->empty() && big5->size() <= 3 ? big5 : std::nullopt;
        const bool right = carried[i] == (roundTrips ? 1 : 0) && appended[i] == appendable && encoded[i] == big5 && decoded[i] == "中文";
        if (!right) {
            ++wrong;
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(characters[i].code) << " given another result on some thread";
        }
    }
}

TEST(TextBuffer, KeepsTheTextAcrossChunks)
{
    TextBuffer text;
    std::string expected;
    for (int i = 0; i < 300000; ++i) {
        // Pieces of 8 to 13 bytes, about 3.8 MB in all, so chunk ends fall at uneven places within
        // the lines.
        const std::string piece = "line " + std::to_string(i) + "\r\n";
        text.append(piece);
        expected += piece;
    }
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_EQ(text.str(), expected);
    text.clear();
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.str(), "");
}

} // namespace
} // namespace corvasel
