/*
 * Decides by the pieces of the typed name whether it brings a folder of its own. If it does, the
 * page path is that name plus ".html"; if not, the page goes into the top folder.
 */
#include "OutputLocation.h"

#include "SimuSplit.h"

namespace corvasel {

OutputLocation ResolveOutputLocation(const std::string& typedName, const std::string& topFolder)
{
    OutputLocation location;
    const std::vector<std::string> NameParts = SimuSplit(typedName, "/", -1, 0);
    const std::vector<std::string> TopFolderParts = SimuSplit(topFolder, "/", -1, 0);

    // Every piece but the last (the page's own name), each with its "/".
    for (std::size_t i = 0; i + 1 < NameParts.size(); ++i)
        location.OutputDirPart += NameParts[i] + "/";

    if (location.OutputDirPart.empty()) {
        // Splitting "/out/" ends in an empty piece, which shows the slash is already there; "/out"
        // ends in "out" and gets one.
        const bool endsInSlash = !TopFolderParts.empty() && TopFolderParts.back().empty();
        location.SaveFolder = endsInSlash ? topFolder : topFolder + "/";
        location.PagePath = location.SaveFolder + typedName + ".html";
    } else {
        location.PagePath = typedName + ".html";
    }
    return location;
}

} // namespace corvasel
