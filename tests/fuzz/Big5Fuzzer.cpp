// Any bytes as UTF-8 text for the page: the two encoders agree, on what they
// refuse as well, and what they encode decodes back to the same text.
#include "FuzzCheck.h"

#include "output/page/Big5.h"
#include "base/Utf8.h"

#include <stdexcept>

namespace {

using corvasel::fuzz::Require;

// Whether the text is UTF-8 of characters Big5 can carry, character by character.
bool EveryCharacterFits(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t c = corvasel::NextCodePoint(text, i);
        if (c == corvasel::InvalidCodePoint || !corvasel::Big5CanEncode(c))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = corvasel::fuzz::Bytes(data, size);
    std::string whole;
    bool wholeRefused = false;
    try {
        whole = corvasel::EncodeBig5(input);
    } catch (const std::runtime_error&) {
        wholeRefused = true;
    }
    std::string appended = "before";
    bool appendRefused = false;
    try {
        corvasel::AppendBig5(appended, input);
    } catch (const std::runtime_error&) {
        appendRefused = true;
    }
    Require(wholeRefused == appendRefused, "both encoders refuse the same texts");
    Require(wholeRefused == !EveryCharacterFits(input), "a text is refused exactly when a character does not fit");
    Require(appended.compare(0, 6, "before") == 0, "appending keeps what was there");
    if (wholeRefused)
        return 0;
    Require(appended.substr(6) == whole, "both encoders give the same bytes");
    Require(corvasel::DecodeBig5(whole) == input, "what is encoded decodes back to the text");
    return 0;
}
