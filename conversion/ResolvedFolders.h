#pragma once

#include "conversion/rules/OwnOutputs.h"
#include "conversion/rules/RelativeLinkBase.h"

#include <string>
#include <vector>

namespace corvasel {

// The run asks the file system what the rules take as given: real paths and
// whether two spellings name one folder.

// The outputs' and top folders' real paths; a folder that cannot be resolved
// is never met.
OwnOutputs ResolveOwnOutputs(const std::vector<OutputFile>& files, const std::vector<std::string>& topFolders);

// pageFolder is the typed folder part (absolute, or relative to the current
// folder), which must exist; topFolder the absolute top folder. Links are
// worked out on the paths as written, which is how the page is opened (a
// browser resolves ".." in a link without asking the file system), unless
// the page's written folder part is not the folder the page landed in (a
// ".." after a symbolic link); then both ends are taken at their real paths.
// Throws std::system_error when a folder cannot be examined.
RelativeLinkBase ResolveLinkBase(const std::string& pageFolder, const std::string& topFolder);

} // namespace corvasel
