#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

// A file the run writes: its folder and its name. The run spells the folder
// as it was asked for (absolute, or relative to the current folder); the
// rule below takes it at its real path.
struct OutputFile {
    std::string folder;
    std::string name;
};

// A top folder as the walk spells it, and at its real path (empty when it
// cannot be resolved).
struct TopFolderPaths {
    std::string walked;
    std::string real;
};

// The run's own outputs as the walks meet them (--omit-output): the page,
// the glyphs and the JSON listing, however their folder was spelt. The walks
// name folders by the top folder's path and the names below it, and never
// follow a link to a folder, so a folder's real path below a top folder's
// real path tells how the walk spells it.
class OwnOutputs {
public:
    OwnOutputs() = default;
    // The files' folders at their real paths; a file whose folder could not
    // be resolved (an empty path) is never met.
    OwnOutputs(const std::vector<OutputFile>& realFiles, const std::vector<TopFolderPaths>& topFolders);

    bool any() const { return !m_folders.empty(); }
    // The names of outputs in a folder, spelt as the walk spells it; empty
    // when there are none.
    const std::vector<std::string>& namesIn(std::string_view walkedFolder) const;

private:
    struct Folder {
        std::string walked;
        std::vector<std::string> names;
    };
    std::vector<Folder> m_folders;
};

} // namespace corvasel
