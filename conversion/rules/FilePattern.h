#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

// One character with its letter case folded as patterns fold it; the
// search's index of names folds by the same rule.
char32_t FoldCase(char32_t c);

// File-name patterns separated by ";", each with "*" (any run of characters)
// and "?" (one character: a UTF-8 sequence, or a byte that starts none),
// matched without regard to letter case in every script. "*.*" matches every
// name, with or without a dot; a pattern with no piece at all matches every
// name. Case is folded by one fixed table (FoldedCase), never the process's
// locale, so a pattern picks the same files wherever the program runs, and
// the same names that the page's search finds.
class FilePattern {
public:
    explicit FilePattern(std::string text);

    const std::string& text() const { return m_text; }
    bool matches(std::string_view name) const;

private:
    std::string m_text;
    std::vector<std::u32string> m_pieces; // folded characters; '*' and '?' wildcards
    bool m_matchesAll = false;
};

} // namespace corvasel
