#pragma once

#include <string>

namespace corvasel {

// Where relative links start: the page's own folder. A page in the top folder
// links to a file by its path below the top folder, as always; a page
// anywhere else climbs out of its folder with ".." first. Which spelling of
// the two folders the links are worked out on is the caller's to choose (see
// ResolveLinkBase); here the paths are text alone.
class RelativeLinkBase {
public:
    // The page in the top folder.
    RelativeLinkBase() = default;
    // The page's folder elsewhere: both folders absolute, spelt alike.
    RelativeLinkBase(std::string pageFolder, std::string topFolder);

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
