#pragma once

#include <string>

namespace corvasel {

// Where relative links start: the page's own folder. A page in the top folder
// links to a file by its path below the top folder, as always; a page
// anywhere else climbs out of its folder with ".." first. Links are worked
// out on the paths as written, which is how the page is opened (a browser
// resolves ".." in a link without asking the file system), unless the page's
// written folder part is not the folder the page landed in (a ".." after a
// symbolic link); then both ends are taken at their real paths.
class RelativeLinkBase {
public:
    // The page in the top folder.
    RelativeLinkBase() = default;
    // pageFolder is the typed folder part (absolute, or relative to the
    // current folder), which must exist; topFolder the absolute top folder.
    RelativeLinkBase(const std::string& pageFolder, const std::string& topFolder);

    // The folder part of links to files of a folder, given by its path below
    // the top folder ("" for the top folder itself); "" where no folder part
    // is needed.
    std::string folderPart(const std::string& belowTop) const;

private:
    bool m_inTopFolder = true;
    std::string m_from; // the page's folder
    std::string m_top;  // the top folder, spelt as m_from is
};

} // namespace corvasel
