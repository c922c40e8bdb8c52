/*
 * Makes text fit for a single terminal line: one function replaces what could disturb the cursor,
 * the others measure and cut by display columns instead of bytes. Measuring and cutting share
 * PiecesOf(), which splits the text into code points, so that a cut falls between two of them.
 * Text goes through PrintableText() first, because a control character counts as an ordinary
 * column here.
 */
#include "TerminalText.h"

#include "base/Utf8.h"

#include <algorithm>
#include <vector>

namespace corvasel {

namespace {

// C0, DEL, C1, and the line and direction controls that reorder a line.
bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool IsZeroWidth(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x200B && c <= 0x200F)
        || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool IsWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF)
        || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F)
        || (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x2FFFD) || (c >= 0x30000 && c <= 0x3FFFD);
}

int CodePointWidth(char32_t c) { return IsZeroWidth(c) ? 0 : IsWide(c) ? 2 : 1; }

// One code point: where its bytes start in the text, and the columns it takes. Its bytes end where
// the next piece starts.
struct Piece {
    std::size_t offset;
    int width;
};

std::vector<Piece> PiecesOf(std::string_view text)
{
    std::vector<Piece> pieces;
    for (std::size_t pos = 0; pos < text.size();) {
        // Taken before NextCodePoint moves pos on; that call is also what advances the loop.
        const std::size_t offset = pos;
        const char32_t c = NextCodePoint(text, pos);
        pieces.push_back({offset, c == InvalidCodePoint ? 1 : CodePointWidth(c)});
    }
    return pieces;
}

} // namespace

std::string PrintableText(std::string_view text)
{
    std::string printable;
    printable.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = NextCodePoint(text, pos);
        // An escape sequence loses only its lead character, which is enough to make it plain text:
        // ESC "[K" becomes "?[K".
        if (c == InvalidCodePoint || IsControl(c))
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

std::string FitHead(std::string_view text, int columns)
{
    int width = 0;
    for (const Piece& piece : PiecesOf(text)) {
        // A wide character is never halved, so the result may be a column short: two of them in 3
        // columns leave one. A combining mark adds no width and stays with the last character that
        // fits.
        if (width + piece.width > columns)
            return std::string(text.substr(0, piece.offset));
        width += piece.width;
    }
    return std::string(text);
}

std::string FitTail(std::string_view text, int columns)
{
    if (DisplayWidth(text) <= columns)
        return std::string(text);
    static constexpr std::string_view Ellipsis = "...";
    const int room = columns - static_cast<int>(Ellipsis.size());
    // No room for text beside the dots: 2 columns give "..", 0 or fewer give nothing. The clamp
    // keeps a negative number from becoming a huge size.
    if (room <= 0)
        return std::string(Ellipsis.substr(0, static_cast<std::size_t>(std::max(columns, 0))));
    const std::vector<Piece> pieces = PiecesOf(text);
    int width = 0;
    std::size_t start = text.size();
    // Collects from the end while the width allows: "holiday-photo.jpg" in 10 columns has room for
    // 7 and becomes "...oto.jpg". If even the last character is too wide, start stays at the end
    // and only the dots remain.
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        if (width + piece->width > room)
            break;
        width += piece->width;
        start = piece->offset;
    }
    return std::string(Ellipsis) + std::string(text.substr(start));
}

} // namespace corvasel
