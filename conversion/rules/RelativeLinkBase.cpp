/*
 * Works out the folder part of a link by comparing paths as text, without touching the disk.
 */
#include "RelativeLinkBase.h"

#include <filesystem>
#include <utility>

namespace corvasel {

RelativeLinkBase::RelativeLinkBase(std::string pageFolder, std::string topFolder)
    : m_inTopFolder(false)
    , m_from(std::move(pageFolder))
    , m_top(std::move(topFolder))
{
}

std::string RelativeLinkBase::folderPart(const std::string& belowTop) const
{
    namespace fs = std::filesystem;
    if (m_inTopFolder)
        return belowTop;
    const fs::path folder = belowTop.empty() ? fs::path(m_top) : fs::path(m_top) / belowTop;
    // From "/a/b", the folder "d" below top "/a/c" gives "../c/d"; the page's own folder gives
    // ".", which is turned into no folder part.
    const std::string part = folder.lexically_relative(m_from).string();
    return part == "." ? std::string() : part;
}

} // namespace corvasel
