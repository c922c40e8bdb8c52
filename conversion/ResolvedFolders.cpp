/*
 * Works out real paths and folder identity for the rules in OwnOutputs and RelativeLinkBase, which
 * receive the results as plain values. ResolveOwnOutputs tolerates a path that does not resolve
 * and passes on an empty text for it, while ResolveLinkBase throws. Folders are compared by what
 * stat reports, not by their spelling.
 */
#include "ResolvedFolders.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <system_error>

namespace corvasel {

namespace {

// Empty when the path cannot be resolved.
std::string RealPathOrNone(const std::string& path)
{
    // realpath allocates the result with malloc, hence free as the deleter. An empty folder part
    // means the current folder, and realpath would fail on an empty text.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.empty() ? "." : path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

std::string RealPath(const std::string& path)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real)
        throw std::system_error(errno, std::generic_category(), "cannot resolve " + path);
    return real.get();
}

struct stat StatusOf(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot examine " + path);
    return status;
}

// An inode number is unique only within its file system, so the device must match too.
bool SameFolder(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Absolute, with "." and ".." taken out by the text alone; no trailing "/".
std::string Lexical(const std::string& path)
{
    std::string normal = std::filesystem::absolute(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

} // namespace

OwnOutputs ResolveOwnOutputs(const std::vector<OutputFile>& files, const std::vector<std::string>& topFolders)
{
    std::vector<OutputFile> realFiles;
    realFiles.reserve(files.size());
    for (const OutputFile& file : files)
        realFiles.push_back({RealPathOrNone(file.folder), file.name});
    std::vector<TopFolderPaths> tops;
    tops.reserve(topFolders.size());
    for (const std::string& top : topFolders)
        tops.push_back({top, RealPathOrNone(top)});
    return OwnOutputs(realFiles, tops);
}

RelativeLinkBase ResolveLinkBase(const std::string& pageFolder, const std::string& topFolder)
{
    const struct stat page = StatusOf(pageFolder);
    if (SameFolder(page, StatusOf(topFolder)))
        return RelativeLinkBase(); // however it is spelt, the page is in the top folder
    const std::string written = Lexical(pageFolder);
    struct stat status {};
    // With "link" pointing to /b/c, the folder /a/link/../out is really /b/out, but its text gives
    // /a/out. If that is missing or another folder, both ends switch to real paths together, since
    // a link between one written and one real path could lead elsewhere.
    if (::stat(written.c_str(), &status) != 0 || !SameFolder(page, status))
        return RelativeLinkBase(RealPath(pageFolder), RealPath(topFolder));
    return RelativeLinkBase(written, topFolder);
}

} // namespace corvasel
