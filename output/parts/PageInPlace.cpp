#include "PageInPlace.h"

#include "PartFolderNames.h"

#include "base/FileHandle.h"
#include "output/files/OutputFolder.h"
#include "output/page/Big5.h"
#include "output/page/PagePieces.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace corvasel {

namespace {

// The settings follow the template, which holds the page's whole script; a
// head longer than this is no page a run wrote.
constexpr std::size_t HeadLimit = 16u << 20;
constexpr std::size_t ReadBlock = 1u << 16;
// The first setting shares the template's last line, a blank.
constexpr std::string_view SettingsStart = "\r\n USETEXTLINKS = 1\r\n";
constexpr std::string_view SettingsEnd = "\r\n\r\n";
constexpr std::string_view Setting = "\r\nPARTSFOLDER = \"";

// The page's settings block, read from its start; empty where it has none.
// Fails with errno set where the page cannot be read.
bool ReadSettings(const FileHandle& page, const OutputFolder& folder, std::string& settings)
{
    std::string head;
    std::size_t start = std::string::npos;
    std::size_t searched = 0; // each block is looked through once
    for (;;) {
        if (start == std::string::npos) {
            start = head.find(SettingsStart, searched);
            searched = head.size() < SettingsStart.size() ? 0 : head.size() - SettingsStart.size() + 1;
        }
        if (start != std::string::npos) {
            const std::size_t end = head.find(SettingsEnd, start + 2);
            if (end != std::string::npos) {
                settings = head.substr(start, end + 2 - start);
                return true;
            }
        }
        if (head.size() >= HeadLimit)
            return true;
        const std::size_t had = head.size();
        head.resize(had + ReadBlock);
        const ssize_t n = RetryInterrupted(folder.stopCheck(), [&] { return ::read(page.get(), head.data() + had, ReadBlock); });
        if (n < 0)
            return false;
        head.resize(had + static_cast<std::size_t>(n));
        if (n == 0)
            return true;
    }
}

// The folder the setting names when it is exactly what a run of this page
// writes: "NAME.parts-RUN/" as a link, in Big5.
std::optional<std::string> NamedFolder(std::string_view settings, std::string_view pageBase)
{
    const std::size_t at = settings.find(Setting);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t end = settings.find("\r\n", at + 2);
    const std::string_view line = settings.substr(at + 2, end + 2 - (at + 2));
    const std::string_view closing = "/\"\r\n";
    if (line.size() < Setting.size() - 2 + RunIdLength + closing.size() || !line.ends_with(closing))
        return std::nullopt;
    const std::string_view id = line.substr(line.size() - closing.size() - RunIdLength, RunIdLength);
    if (!IsRunId(id))
        return std::nullopt;
    std::string name = std::string(pageBase) + ".parts-" + std::string(id);
    try {
        if (EncodeBig5(PartsFolderSetting(name)) != line)
            return std::nullopt;
    } catch (const std::runtime_error&) {
        return std::nullopt; // a name Big5 cannot carry is no name this page wrote
    }
    return name;
}

bool IsFolderBeside(const OutputFolder& folder, const std::string& name)
{
    struct stat status {};
    return ::fstatat(folder.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

PageInPlace PageInPlace::Read(const OutputFolder& folder, const std::string& pageName, std::string_view pageBase)
{
    PageInPlace found;
    // Only a plain file is a page: a link or a pipe at the name needs nothing.
    struct stat status {};
    if (::fstatat(folder.fd(), pageName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        found.known = errno == ENOENT;
        return found;
    }
    if (!S_ISREG(status.st_mode))
        return found;
    const FileHandle page(RetryInterrupted(
        folder.stopCheck(), [&] { return ::openat(folder.fd(), pageName.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }));
    struct stat opened {};
    if (!page.isOpen() || ::fstat(page.get(), &opened) != 0) {
        found.known = errno == ENOENT || errno == ELOOP;
        return found;
    }
    if (!S_ISREG(opened.st_mode))
        return found;
    std::string settings;
    if (!ReadSettings(page, folder, settings)) {
        found.known = false;
        return found;
    }
    found.partsFolder = NamedFolder(settings, pageBase);
    if (found.partsFolder && !IsFolderBeside(folder, *found.partsFolder))
        found.partsFolder.reset();
    return found;
}

} // namespace corvasel
