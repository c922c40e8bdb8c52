#include "RelativeLinkBase.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <system_error>

namespace corvasel {

namespace {

namespace fs = std::filesystem;

struct stat StatusOf(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot examine " + path);
    return status;
}

bool SameFolder(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Absolute, with "." and ".." taken out by the text alone; no trailing "/".
std::string Lexical(const std::string& path)
{
    std::string normal = fs::absolute(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

std::string RealPath(const std::string& path)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real)
        throw std::system_error(errno, std::generic_category(), "cannot resolve " + path);
    return real.get();
}

} // namespace

RelativeLinkBase::RelativeLinkBase(const std::string& pageFolder, const std::string& topFolder)
{
    const struct stat page = StatusOf(pageFolder);
    if (SameFolder(page, StatusOf(topFolder)))
        return; // however it is spelt, the page is in the top folder
    m_inTopFolder = false;
    m_from = Lexical(pageFolder);
    m_top = topFolder;
    struct stat written {};
    if (::stat(m_from.c_str(), &written) != 0 || !SameFolder(page, written)) {
        m_from = RealPath(pageFolder);
        m_top = RealPath(topFolder);
    }
}

std::string RelativeLinkBase::folderPart(const std::string& belowTop) const
{
    if (m_inTopFolder)
        return belowTop;
    const fs::path folder = belowTop.empty() ? fs::path(m_top) : fs::path(m_top) / belowTop;
    const std::string part = folder.lexically_relative(m_from).string();
    return part == "." ? std::string() : part;
}

} // namespace corvasel
