/*
 * Sorts the patterns into two kinds as they are read and tests an entry against both. Pieces
 * without an inner or leading slash are joined into one FilePattern for bare names; the others
 * become lists of patterns, one per path part. excludes() tries the name first and splits the
 * folder's path only if path patterns exist.
 */
#include "NameExclusions.h"

#include "Trimmed.h"

namespace corvasel {

namespace {

// The parts between the slashes; empty parts ("a//b") are none.
std::vector<std::string_view> PathParts(std::string_view path)
{
    // The parts are views into the caller's text, which must outlive them.
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty())
            parts.push_back(part);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

} // namespace

NameExclusions::NameExclusions(const std::string& patterns)
{
    std::string names;
    std::string_view rest = patterns;
    for (;;) {
        const auto semicolon = rest.find(';');
        std::string_view piece = Trimmed(rest.substr(0, semicolon));
        // Slashes at the end go first, so "build/" counts as a name and "/" alone becomes empty
        // and is dropped.
        while (piece.ends_with('/'))
            piece.remove_suffix(1);
        if (piece.find('/') != std::string_view::npos) {
            std::vector<FilePattern> parts;
            for (const std::string_view part : PathParts(piece))
                parts.emplace_back(std::string(part));
            m_paths.push_back(std::move(parts));
        } else if (!piece.empty()) {
            names += (names.empty() ? "" : ";") + std::string(piece);
        }
        if (semicolon == std::string_view::npos)
            break;
        rest.remove_prefix(semicolon + 1);
    }
    // An empty FilePattern matches every name, so with no name pieces m_names must stay unset, or
    // everything would be left out.
    if (!names.empty())
        m_names.emplace(names);
}

bool NameExclusions::excludes(std::string_view name, std::string_view folderBelowTop) const
{
    if (m_names && m_names->matches(name))
        return true;
    return !m_paths.empty() && excludesPath(name, folderBelowTop);
}

bool NameExclusions::excludesPath(std::string_view name, std::string_view folderBelowTop) const
{
    const std::vector<std::string_view> folders = PathParts(folderBelowTop);
    for (const std::vector<FilePattern>& parts : m_paths) {
        // The entry's own name is the last part, hence the one more: "/out" has one part and fits
        // only in the top folder, "build/tmp" has two and fits "tmp" in a folder one level down.
        if (parts.size() != folders.size() + 1 || !parts.back().matches(name))
            continue;
        bool matches = true;
        for (std::size_t i = 0; matches && i < folders.size(); ++i)
            matches = parts[i].matches(folders[i]);
        if (matches)
            return true;
    }
    return false;
}

} // namespace corvasel
