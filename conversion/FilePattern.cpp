/*
 * Splits a semicolon-separated pattern list once, at construction, into trimmed, lower-cased
 * pieces, and then tests names against them. A name matches when one piece does, unless a
 * match-all flag has already settled the answer.
 */
#include "FilePattern.h"

#include <algorithm>

namespace corvasel {

namespace {

// Folds ASCII letters only; other bytes, such as those of accented letters in UTF-8, must match
// exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Wildcard match with "*" and "?"; the pattern is already lower-cased.
// Iterative, with one back-tracking point: linear for the usual patterns.
bool WildcardMatch(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == Lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // Mismatch after a star: the star takes one more character and matching resumes behind
            // it. With "*ab" and "aab", 'b' fails at index 1, so the retry starts there and
            // succeeds.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern may only be stars.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

FilePattern::FilePattern(std::string text)
    : m_text(std::move(text))
{
    std::string_view rest = m_text;
    for (;;) {
        const auto semicolon = rest.find(';');
        std::string piece = Trimmed(rest.substr(0, semicolon));
        std::transform(piece.begin(), piece.end(), piece.begin(), Lower);
        // "*.*" means every file, dot or not, as users of such lists expect.
        if (piece == "*" || piece == "*.*")
            m_matchesAll = true;
        // Drops the empty pieces that "*.txt;;" leaves behind.
        if (!piece.empty())
            m_pieces.push_back(std::move(piece));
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
    return std::any_of(m_pieces.begin(), m_pieces.end(), [name](const std::string& piece) { return WildcardMatch(piece, name); });
}

} // namespace corvasel
