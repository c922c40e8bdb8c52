#include "OnePageInPlace.h"

#include "CurrentPartsScript.h"
#include "PageInPlace.h"
#include "PartFolderNames.h"
#include "PartFolderSweep.h"
#include "PartsLock.h"

#include "base/Stopped.h"
#include "output/files/OutputFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>

namespace corvasel {

namespace {

bool LockStandsBeside(const OutputFolder& folder, const std::string& pageBase)
{
    struct stat status {};
    return ::fstatat(folder.fd(), PartsLockName(pageBase).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

void Warn(const PartsEvents& events, const std::string& text)
{
    if (events.warning)
        events.warning(text);
}

// The page in place has no parts: the script that named them goes first, so
// that it never names a folder that is gone; where it stays, so do they.
bool CurrentScriptRemoved(const OutputFolder& folder, const std::string& pageBase, const std::string& pageName) noexcept
{
    try {
        CurrentPartsScript(folder, pageBase, pageName).remove();
        return true;
    } catch (const std::system_error&) {
    } catch (const Stopped&) {
    }
    return false;
}

void RemoveUnneededFolders(const OutputFolder& folder, const std::string& pageBase, const std::string& pageName, const PartsLock& lock,
                           const PageInPlace& replaced, const PartsEvents& events)
{
    if (!CurrentScriptRemoved(folder, pageBase, pageName) || !replaced.known)
        return;
    PartFolderSweep unneeded(folder, pageBase, {replaced.partsFolder.value_or(std::string())});
    unneeded.remove();
    for (const PartFolderSweep::Failure& failure : unneeded.failures())
        Warn(events, failure.text);
    if (!PartFolderSweep::AnyIn(folder, pageBase))
        lock.remove();
}

} // namespace

void PutOnePageInPlace(const OutputFolder& folder, const std::string& pageBase, const std::string& pageName, const PartsEvents& events,
                       const std::function<void()>& putPageInPlace)
{
    if (!LockStandsBeside(folder, pageBase)) {
        putPageInPlace();
        return;
    }
    std::optional<PartsLock> lock;
    try {
        lock.emplace(folder, pageBase, events);
    } catch (const std::system_error& error) {
        // The lock only guards the folders' removal: the page goes in place without it.
        putPageInPlace();
        Warn(events, std::string(error.what()) + "; the folders of parts of " + folder.pathOf(pageName) + " stay");
        return;
    }
    const PageInPlace replaced = PageInPlace::Read(folder, pageName, pageBase);
    putPageInPlace();
    // The page is in place: what follows cannot fail the run.
    try {
        RemoveUnneededFolders(folder, pageBase, pageName, *lock, replaced, events);
    } catch (const std::exception&) {
    }
}

} // namespace corvasel
