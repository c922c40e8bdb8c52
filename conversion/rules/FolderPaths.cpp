/*
 * Joins and splits paths as plain text, without touching the disk; "/" needs its own branches
 * because it already ends in a slash.
 */
#include "FolderPaths.h"

namespace corvasel {

std::string ChildPath(const std::string& folder, const std::string& name) { return folder == "/" ? "/" + name : folder + "/" + name; }

// Without a slash, npos + 1 wraps to 0 and keeps the whole text.
std::string LastComponent(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool IsAtOrBelow(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return path.starts_with('/');
    // The slash test keeps "/ab" from counting as below "/a".
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string PathBelow(const std::string& path, const std::string& folder)
{
    if (path.size() <= folder.size())
        return {};
    return path.substr(folder == "/" ? 1 : folder.size() + 1);
}

} // namespace corvasel
