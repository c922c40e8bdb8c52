/*
 * Makes UTF-8 text fit for a terminal and measures and cuts it by columns rather than bytes.
 * Everything rests on one decoder: PrintableText walks the text with it directly, while the width
 * and fitting functions go through a list of pieces, each a byte offset and a column width. Cuts
 * fall only on piece offsets, so a valid multi-byte character is never split. The fitting
 * functions copy bytes unchanged; only PrintableText replaces any.
 */
#include "TerminalText.h"

#include <algorithm>
#include <vector>

namespace corvasel {

namespace {

// Lies above 0x10FFFF, the highest value the decoder accepts, so it can't be mistaken for a
// decoded character.
constexpr char32_t Invalid = 0xFFFFFFFF;

// Decodes one code point at pos and moves pos past it; an invalid sequence
// gives Invalid and moves past its first byte only.
char32_t NextCodePoint(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    // The smallest value that needs this length. It rejects overlong forms: C0 AF decodes to 0x2F,
    // below 0x80, so it is invalid.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return Invalid;
    }
    // Must come before the loop, which would otherwise read past the end of a sequence cut short.
    if (pos + length > text.size()) {
        ++pos;
        return Invalid;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return Invalid;
        }
        value = (value << 6) | (byte(pos + i) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++pos;
        return Invalid;
    }
    pos += length;
    return value;
}

// C0, DEL, C1, and the line and direction controls that reorder a line.
bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029
        || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool IsZeroWidth(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF)
        || (c >= 0x200B && c <= 0x200F) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F)
        || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool IsWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F)
        || (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x2FFFD) || (c >= 0x30000 && c <= 0x3FFFD);
}

int CodePointWidth(char32_t c)
{
    return IsZeroWidth(c) ? 0 : IsWide(c) ? 2 : 1;
}

struct Piece {
    std::size_t offset;
    int width;
};

std::vector<Piece> PiecesOf(std::string_view text)
{
    std::vector<Piece> pieces;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t offset = pos;
        const char32_t c = NextCodePoint(text, pos);
        // An invalid byte counts one column, the width of the '?' PrintableText puts in its place.
        pieces.push_back({offset, c == Invalid ? 1 : CodePointWidth(c)});
    }
    return pieces;
}

} // namespace

std::string PrintableText(std::string_view text)
{
    std::string printable;
    // Enough for the whole result, since a replaced piece of one or more bytes becomes a single
    // '?'.
    printable.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = NextCodePoint(text, pos);
        if (c == Invalid || IsControl(c))
            printable += '?';
        else
            printable.append(text.substr(start, pos - start));
    }
    return printable;
}

int DisplayWidth(std::string_view text)
{
    int width = 0;
    for (const Piece& piece : PiecesOf(text))
        width += piece.width;
    return width;
}

// Stops before the first piece that would pass the limit, so the result may be a column short: two
// wide characters in 3 columns leave one, 2 columns wide. Zero-width marks after the last fitting
// character stay with it.
std::string FitHead(std::string_view text, int columns)
{
    int width = 0;
    for (const Piece& piece : PiecesOf(text)) {
        if (width + piece.width > columns)
            return std::string(text.substr(0, piece.offset));
        width += piece.width;
    }
    return std::string(text);
}

// Keeps the end of the text behind an ellipsis: "abcdefgh" in 6 columns has room for 3 and gives
// "...fgh".
std::string FitTail(std::string_view text, int columns)
{
    if (DisplayWidth(text) <= columns)
        return std::string(text);
    static constexpr std::string_view Ellipsis = "...";
    const int room = columns - static_cast<int>(Ellipsis.size());
    // With no room for text, the dots themselves are cut: 2 columns give "..", zero or fewer give
    // an empty string.
    if (room <= 0)
        return std::string(Ellipsis.substr(0, static_cast<std::size_t>(std::max(columns, 0))));
    const std::vector<Piece> pieces = PiecesOf(text);
    int width = 0;
    // Starts at the end so that, when even the last piece is too wide, the ellipsis stands alone.
    std::size_t start = text.size();
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        if (width + piece->width > room)
            break;
        width += piece->width;
        start = piece->offset;
    }
    return std::string(Ellipsis) + std::string(text.substr(start));
}

} // namespace corvasel
