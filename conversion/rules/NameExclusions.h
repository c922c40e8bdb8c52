#pragma once

#include "FilePattern.h"

#include <optional>
#include <string>
#include <string_view>

namespace corvasel {

// Names that a run leaves out (--exclude): ";"-separated patterns matched as
// the file pattern is, "*" and "?" in any script, letter case ignored. A
// folder left out is not walked. Patterns that are all blanks leave nothing
// out, unlike the file pattern, where they list every file.
class NameExclusions {
public:
    NameExclusions() = default;
    explicit NameExclusions(const std::string& patterns);

    bool any() const { return m_pattern.has_value(); }
    bool excludes(std::string_view name) const { return m_pattern && m_pattern->matches(name); }

private:
    std::optional<FilePattern> m_pattern;
};

} // namespace corvasel
