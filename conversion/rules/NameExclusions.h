#pragma once

#include "FilePattern.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

// Names that a run leaves out (--exclude): ";"-separated patterns matched as
// the file pattern is, "*" and "?" in any script, letter case ignored. A
// folder left out is not walked. Patterns that are all blanks leave nothing
// out, unlike the file pattern, where they list every file.
//
// A pattern with a "/" inside or in front ("build/tmp", "*/cache", "/out")
// is held against the entry's path below its top folder instead, part for
// part, so "*" and "?" never match a "/". A "/" at the end changes nothing
// ("build/" is the name build, at any depth).
class NameExclusions {
public:
    NameExclusions() = default;
    explicit NameExclusions(const std::string& patterns);

    bool any() const { return m_names.has_value() || !m_paths.empty(); }
    // Whether some pattern is a path; only then is the folder part asked for.
    bool hasPaths() const { return !m_paths.empty(); }

    // Whether the entry name is left out; folderBelowTop is the path of its
    // folder below the top folder ("sub/deeper"), empty in the top folder.
    bool excludes(std::string_view name, std::string_view folderBelowTop = {}) const;

private:
    bool excludesPath(std::string_view name, std::string_view folderBelowTop) const;

    std::optional<FilePattern> m_names;
    std::vector<std::vector<FilePattern>> m_paths; // one pattern per part of a path
};

} // namespace corvasel
