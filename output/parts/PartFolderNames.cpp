/*
 * Builds the names that stand beside a split page and takes them apart again. Recognition works
 * from the end of a name: a run id has a fixed length, so the infix must stand right before it,
 * and what is left is the page's base. IsPartFolderName and IsPartFolderAt both rest on
 * PageBaseOfPartFolder; of the checks, IsPartFolderAt alone also looks at the disk.
 */
#include "PartFolderNames.h"

#include <ctime>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvasel {

namespace {

constexpr std::string_view PartsInfix = ".parts-";
constexpr std::string_view LockSuffix = ".parts.lock";
constexpr std::string_view CurrentScriptSuffix = ".parts-current.js";
constexpr std::size_t TimeDigits = 14;
constexpr std::size_t RandomDigits = 8;
// 14 + 1 + 8 = 23: a change to one part without the header's constant does not compile.
static_assert(RunIdLength == TimeDigits + 1 + RandomDigits);

bool IsRegularFile(const std::string& path)
{
    struct stat status {};
    // lstat does not follow a link, so a link named like a mark or lock does not count.
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

std::string NewRunId()
{
    char when[TimeDigits + 1] = {};
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    std::strftime(when, sizeof when, "%Y%m%d%H%M%S", &utc);
    unsigned random = 0;
    // GRND_NONBLOCK fails rather than waits early after boot; process id and clock then stand in.
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random)
        random = static_cast<unsigned>(::getpid()) * 2654435761u ^ static_cast<unsigned>(std::clock());
    static constexpr char Hex[] = "0123456789abcdef";
    std::string id(when);
    id += '-';
    // Lowest four bits first: 0x1234abcd gives "dcba4321".
    for (std::size_t i = 0; i < RandomDigits; ++i)
        id += Hex[(random >> (4 * i)) & 0xF];
    return id;
}

bool IsRunId(std::string_view id)
{
    if (id.size() != RunIdLength || id[TimeDigits] != '-')
        return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const bool digit = c >= '0' && c <= '9';
        // Capital hex digits are refused, as NewRunId writes small ones.
        const bool ok = i < TimeDigits ? digit : i == TimeDigits || digit || (c >= 'a' && c <= 'f');
        if (!ok)
            return false;
    }
    return true;
}

bool IsPartFolderName(std::string_view name, std::string_view pageBase)
{
    const std::optional<std::string_view> base = PageBaseOfPartFolder(name);
    return base && *base == pageBase;
}

std::optional<std::string_view> PageBaseOfPartFolder(std::string_view name)
{
    const std::size_t tail = PartsInfix.size() + RunIdLength;
    // The size test comes first, so the subtractions cannot wrap; a name of just 7 + 23 characters
    // has no base and is refused.
    if (name.size() <= tail || !IsRunId(name.substr(name.size() - RunIdLength)) || name.substr(name.size() - tail, PartsInfix.size()) != PartsInfix)
        return std::nullopt;
    // A view into name, valid only as long as the caller's text.
    return name.substr(0, name.size() - tail);
}

std::string PartsLockName(std::string_view pageBase) { return "." + std::string(pageBase) + std::string(LockSuffix); }

bool IsPartsLockName(std::string_view name) { return name.size() > 1 + LockSuffix.size() && name.starts_with('.') && name.ends_with(LockSuffix); }

std::string CurrentPartsScriptName(std::string_view pageBase) { return "." + std::string(pageBase) + std::string(CurrentScriptSuffix); }

bool IsCurrentPartsScriptName(std::string_view name)
{
    return name.size() > 1 + CurrentScriptSuffix.size() && name.starts_with('.') && name.ends_with(CurrentScriptSuffix);
}

bool IsPartFolderAt(const std::string& parent, std::string_view name)
{
    const std::optional<std::string_view> base = PageBaseOfPartFolder(name);
    if (!base)
        return false;
    const std::string folder = parent.empty() || parent.ends_with('/') ? parent : parent + "/";
    const std::string self = folder + std::string(name) + "/";
    return IsRegularFile(self + PartsMark) || IsRegularFile(self + EarlierPartsMark) || IsRegularFile(folder + PartsLockName(*base));
}

} // namespace corvasel
