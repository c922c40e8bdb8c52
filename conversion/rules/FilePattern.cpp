#include "FilePattern.h"

#include "Trimmed.h"

#include "base/CaseFold.h"
#include "base/Utf8.h"

#include <algorithm>

namespace corvasel {

namespace {

// Wildcards are kept apart from every character a name can hold.
constexpr char32_t AnyRun = 0xFFFFFFF0;
constexpr char32_t AnyOne = 0xFFFFFFF1;
// A byte that starts no UTF-8 character stands for itself, beyond Unicode.
constexpr char32_t StrayByteBase = 0x110000;

// The characters of a name or pattern piece, folded; stray bytes kept apart.
std::u32string FoldedCharacters(std::string_view text, bool wildcards)
{
    std::u32string characters;
    characters.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const char32_t c = NextCodePoint(text, i);
        if (c == InvalidCodePoint)
            characters += static_cast<char32_t>(StrayByteBase + static_cast<unsigned char>(text[start]));
        else if (wildcards && c == '*')
            characters += AnyRun;
        else if (wildcards && c == '?')
            characters += AnyOne;
        else
            characters += FoldedCase(c);
    }
    return characters;
}

// Wildcard match, iterative with one back-tracking point: linear for the
// usual patterns.
bool WildcardMatch(const std::u32string& pattern, const std::u32string& name)
{
    std::size_t p = 0, n = 0;
    std::size_t starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == AnyOne || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == AnyRun) {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == AnyRun)
        ++p;
    return p == pattern.size();
}

} // namespace

char32_t FoldCase(char32_t c) { return FoldedCase(c); }

FilePattern::FilePattern(std::string text)
    : m_text(std::move(text))
{
    std::string_view rest = m_text;
    for (;;) {
        const auto semicolon = rest.find(';');
        const std::string_view piece = Trimmed(rest.substr(0, semicolon));
        // "*.*" means every file, dot or not, as users of such lists expect.
        if (piece == "*" || piece == "*.*")
            m_matchesAll = true;
        if (!piece.empty())
            m_pieces.push_back(FoldedCharacters(piece, true));
        if (semicolon == std::string_view::npos)
            break;
        rest.remove_prefix(semicolon + 1);
    }
    if (m_pieces.empty())
        m_matchesAll = true;
}

bool FilePattern::matches(std::string_view name) const
{
    if (m_matchesAll)
        return true;
    const std::u32string folded = FoldedCharacters(name, false);
    return std::any_of(m_pieces.begin(), m_pieces.end(), [&folded](const std::u32string& piece) { return WildcardMatch(piece, folded); });
}

} // namespace corvasel
