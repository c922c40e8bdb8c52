/*
 * Counts a tree's files in two ways that share FolderCount's rules. Both first open the top folder
 * and note its device, which each subfolder's device is then compared with. One hands the open
 * folder to a pool of threads; the other recurses on the calling thread, adding each folder's own
 * files to those below it.
 */
#include "EntryCount.h"

#include "FolderChain.h"
#include "FolderCount.h"
#include "PooledEntryCount.h"
#include "TreeReadAhead.h"
#include "UnreadableFolder.h"
#include "base/FileHandle.h"

#include <sys/stat.h>

namespace corvasel {

namespace {

// The top folder and its file system, which the count does not leave.
struct CountedTop {
    FileHandle folder;
    dev_t device = 0;
};

bool OpenTop(const std::string& path, CountedTop& top)
{
    try {
        top.folder = FileHandle(OpenFolderByPath(path));
    } catch (const UnreadableFolder&) {
        return false; // the walk reports it
    }
    struct stat status {};
    if (::fstat(top.folder.get(), &status) != 0)
        return false;
    top.device = status.st_dev;
    return true;
}

// Depth first, holding the folders open from the top down to the one it reads.
class SerialCount {
public:
    SerialCount(const EntryCountRules& rules, dev_t device, const std::function<void()>& eachFolder)
        : m_folderCount(rules, device)
        , m_eachFolder(eachFolder)
    {
    }

    std::int64_t count(int fd, const CountedPlace& place)
    {
        if (m_eachFolder)
            m_eachFolder();
        std::int64_t below = 0;
        // Runs inside read(), between two entries of the parent. The handle lives until this call
        // returns, so each level of depth holds one descriptor and one read buffer.
        const auto enter = [this, &below](FileHandle&& folder, CountedPlace&& place) { below += count(folder.get(), place); };
        // Never asks to stop: only an exception, such as one from m_eachFolder, ends the count
        // early.
        const std::int64_t own = m_folderCount.read(fd, place, enter, [] { return false; });
        return own + below;
    }

private:
    FolderCount m_folderCount;
    // A reference: the caller's function must outlive this object.
    const std::function<void()>& m_eachFolder;
};

} // namespace

std::int64_t CountListedEntries(const std::string& top, const EntryCountRules& rules, const std::function<void()>& yield, unsigned threads)
{
    CountedTop counted;
    if (!OpenTop(top, counted))
        return 0;
    PooledEntryCount pool(rules, counted.device);
    return pool.count(std::move(counted.folder), threads == 0 ? TreeReadAhead::DefaultThreads() : threads, yield);
}

std::int64_t CountListedEntriesOnOneThread(const std::string& top, const EntryCountRules& rules, const std::function<void()>& eachFolder)
{
    CountedTop counted;
    if (!OpenTop(top, counted))
        return 0;
    SerialCount serial(rules, counted.device, eachFolder);
    // Levels start at 1, so a depthLimit of 0 never matches and sets no limit; with 1, only the
    // top folder's own files count.
    return serial.count(counted.folder.get(), CountedPlace{});
}

} // namespace corvasel
