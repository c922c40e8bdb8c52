/*
 * Checks the folders first, then NAME, then the JSON path, and stops at the first that has a
 * problem. The static checks each return an empty text when they have nothing to object to, and
 * problems() turns the first other text into the lines to print. The disk is read but not changed,
 * and a path can still change between this check and the run.
 */
#include "OperandCheck.h"

#include "TerminalText.h"

#include <cerrno>
#include <sys/stat.h>

namespace corvasel {

namespace {

constexpr std::string_view PageExtension = ".html";

std::string Quoted(std::string_view text) { return "'" + PrintableText(text) + "'"; }

bool IsFolder(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Expects a mode from lstat; one from stat would not show a symbolic link.
const char* KindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "no regular file";
}

} // namespace

// The request is held by reference and must outlive this object; the name is its own copy.
OperandCheck::OperandCheck(const ConvertRequest& request, std::string nameOperand)
    : m_request(request)
    , m_nameOperand(std::move(nameOperand))
{
}

std::string OperandCheck::FolderProblem(const std::string& folder)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        // Other causes (no permission on the way, a path too long for one
        // call) are the run's to find and report.
        if (errno == ENOENT || errno == ENOTDIR)
            return "FOLDER " + Quoted(folder) + " does not exist";
        return {};
    }
    if (!S_ISDIR(status.st_mode))
        return "FOLDER " + Quoted(folder) + " is not a folder";
    return {};
}

std::string OperandCheck::NameProblem(std::string_view name)
{
    if (name.ends_with('/'))
        return "NAME " + Quoted(name) + " gives no file name: it ends in '/'";
    // Without a "/" rfind gives npos, and adding 1 wraps to 0, so the whole name is its last part.
    std::string_view last = name.substr(name.rfind('/') + 1);
    // An empty NAME, or one of ".html" alone, is the run's own refusal.
    if (last == name && (last.empty() || last == PageExtension))
        return {};
    // "out/.html" leaves nothing and "..html" leaves ".", so both are caught below.
    if (last.ends_with(PageExtension))
        last.remove_suffix(PageExtension.size());
    if (last.empty())
        return "NAME " + Quoted(name) + " gives no file name before '.html'";
    if (last == "." || last == "..")
        return "NAME " + Quoted(name) + " gives no file name: its last part is '" + std::string(last) + "'";
    return {};
}

std::string OperandCheck::ListingFileProblem(const std::string& path)
{
    struct stat status {};
    // lstat looks at a link itself, so a link to a regular file is refused too. A path where
    // nothing stands yet passes.
    if (path == "-" || ::lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode))
        return {};
    return "the JSON FILE " + Quoted(path) + " is " + KindOf(status.st_mode) + "; only a regular file is replaced";
}

std::vector<std::string> OperandCheck::problems() const
{
    std::vector<std::string> lines = folderProblems();
    if (!lines.empty())
        return lines;
    if (std::string problem = NameProblem(m_nameOperand); !problem.empty())
        return {problem};
    if (std::string problem = ListingFileProblem(m_request.options.jsonPath); !problem.empty())
        return {problem};
    return {};
}

std::vector<std::string> OperandCheck::folderProblems() const
{
    // A run of listings alone has no FOLDER.
    std::vector<std::string> folders;
    // With neither a folder nor a listing the empty folder is still checked, so that the lack of
    // one is reported.
    if (!m_request.folder.empty() || m_request.listings.empty())
        folders.push_back(m_request.folder);
    folders.insert(folders.end(), m_request.options.moreTopFolders.begin(), m_request.options.moreTopFolders.end());
    for (const std::string& folder : folders) {
        std::string problem = FolderProblem(folder);
        if (problem.empty())
            continue;
        // The first bad folder ends the check. For "page src" with no "page" here, the missing
        // folder is reported and the hint follows, as "src" is a folder.
        std::vector<std::string> lines{std::move(problem)};
        // The usual mix-up: the page's name first, the folder last.
        if (IsFolder(m_nameOperand))
            lines.push_back("NAME " + Quoted(m_nameOperand) + " is a folder: the order is FOLDER... NAME, the page's NAME last");
        return lines;
    }
    return {};
}

} // namespace corvasel
