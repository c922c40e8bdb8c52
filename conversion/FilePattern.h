#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

// File-name patterns separated by ";", each with "*" and "?", matched without
// regard to letter case. "*.*" matches every name, with or without a dot; a
// pattern with no piece at all matches every name.
class FilePattern {
public:
    explicit FilePattern(std::string text);

    const std::string& text() const { return m_text; }
    bool matches(std::string_view name) const;

private:
    std::string m_text;
    std::vector<std::string> m_pieces; // lower-cased; empty: everything
    bool m_matchesAll = false;
};

} // namespace corvasel
