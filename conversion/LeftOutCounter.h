#pragma once

#include "LeftOut.h"

#include <string>
#include <unordered_set>

namespace corvasel {

// What a run leaves out of its page and must report, as the walk meets it.
// Top folders may overlap: a folder that could not be opened counts once.
class LeftOutCounter {
public:
    enum class File { ReadOnly, Protected, DanglingLink, Vanished };

    void addUnopenedFolder(const std::string& path, const std::string& reason);
    void addFile(File why);

    const LeftOut& leftOut() const { return m_leftOut; }

private:
    LeftOut m_leftOut;
    std::unordered_set<std::string> m_unopenedFolders;
};

} // namespace corvasel
