/*
 * Translates the real folders of output files into the spellings used under each top folder, once,
 * in the constructor. Names are then grouped by that spelling, so that namesIn needs only a text
 * comparison and no file system access.
 */
#include "OwnOutputs.h"

#include <algorithm>

namespace corvasel {

namespace {

// How the walk of top spells the folder whose real path is real; empty when
// it lies outside.
std::string WalkedSpelling(const std::string& real, const std::string& top, const std::string& realTop)
{
    if (real == realTop)
        return top;
    // The slash at the end keeps "/database" from counting as below "/data"; the root already has
    // its own. With top "in" and realTop "/data", "/data/out" becomes "in/out".
    const std::string prefix = realTop == "/" ? realTop : realTop + "/";
    if (!real.starts_with(prefix))
        return {};
    return (top == "/" ? top : top + "/") + real.substr(prefix.size());
}

} // namespace

OwnOutputs::OwnOutputs(const std::vector<OutputFile>& realFiles, const std::vector<TopFolderPaths>& topFolders)
{
    for (const OutputFile& file : realFiles) {
        const std::string& real = file.folder;
        if (real.empty())
            continue;
        // No stop at the first match: where top folders overlap, one file is recorded under each
        // spelling.
        for (const TopFolderPaths& top : topFolders) {
            if (top.real.empty())
                continue;
            const std::string walked = WalkedSpelling(real, top.walked, top.real);
            if (walked.empty())
                continue;
            auto folder = std::find_if(m_folders.begin(), m_folders.end(), [&walked](const Folder& known) { return known.walked == walked; });
            if (folder == m_folders.end())
                folder = m_folders.insert(m_folders.end(), Folder{walked, {}});
            if (std::find(folder->names.begin(), folder->names.end(), file.name) == folder->names.end())
                folder->names.push_back(file.name);
        }
    }
}

const std::vector<std::string>& OwnOutputs::namesIn(std::string_view walkedFolder) const
{
    // Static, so the reference returned for an unknown folder stays valid.
    static const std::vector<std::string> none;
    for (const Folder& folder : m_folders)
        if (folder.walked == walkedFolder)
            return folder.names;
    return none;
}

} // namespace corvasel
