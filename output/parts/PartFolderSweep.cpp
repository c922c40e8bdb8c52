#include "PartFolderSweep.h"

#include "PartFolderNames.h"

#include "base/WorkerThread.h"
#include "output/files/OutputFolder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <optional>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace corvasel {

namespace {

// The names in the folder open as listing, which this closes; none when it
// cannot be listed, and then listed is false.
std::vector<std::string> EntryNames(int listing, bool* listed = nullptr) noexcept
{
    std::vector<std::string> names;
    if (listed)
        *listed = false;
    if (listing < 0)
        return names;
    DIR* const entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return names;
    }
    if (listed)
        *listed = true;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(entries);
    return names;
}

std::vector<std::string> PartFolderNames(int folder, std::string_view pageBase, bool* listed = nullptr)
{
    std::vector<std::string> names = EntryNames(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), listed);
    std::erase_if(names, [&](const std::string& name) { return !IsPartFolderName(name, pageBase); });
    return names;
}

bool IsMark(std::string_view name) { return name == PartsMark || name == EarlierPartsMark; }

// Fewer files than this are not worth a thread.
constexpr std::size_t FilesForHelpers = 256;

// Threads beside the caller's that remove files with it: where each file
// waits for the disk (a file system that discards what it frees), eight at
// once take about a third of the time one takes, and they mostly wait; so
// one at least, and up to half the cores, which the walk needs meanwhile.
unsigned HelperCount() { return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 7u); }

// Unlinks names in the folder open as fd, on the caller's thread and the
// helpers', each taking the next name; gives the first errno that failed, or
// 0. A stop ends it between two files.
int UnlinkAll(int fd, const std::vector<std::string>& names, const std::stop_token& stop) noexcept
{
    const unsigned helpers = names.size() >= FilesForHelpers ? HelperCount() : 0;
    std::atomic<std::size_t> next{0};
    std::atomic<int> firstError{0};
    const auto removeNames = [&] {
        for (std::size_t at = 0; !stop.stop_requested() && (at = next.fetch_add(1)) < names.size();)
            if (::unlinkat(fd, names[at].c_str(), 0) != 0 && errno != ENOENT) {
                int none = 0;
                firstError.compare_exchange_strong(none, errno);
            }
    };
    std::vector<std::jthread> threads;
    for (unsigned i = 0; i < helpers; ++i)
        if (std::optional<std::jthread> thread = StartWorkerThread(PartFolderSweep::ThreadName, [&](const std::stop_token&) { removeNames(); }))
            threads.push_back(std::move(*thread));
    removeNames();
    for (std::jthread& thread : threads)
        thread.join(); // before the names and counters go
    return firstError.load();
}

} // namespace

PartFolderSweep::PartFolderSweep(const OutputFolder& folder, std::string_view pageBase, const std::vector<std::string>& keep)
    : m_parent(::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0))
    , m_parentPath(folder.pathOf(""))
{
    if (!m_parent.isOpen())
        return;
    for (const std::string& name : PartFolderNames(m_parent.get(), pageBase))
        if (std::find(keep.begin(), keep.end(), name) == keep.end())
            lockUnlessHeld(name);
}

// A folder whose owner is another user is not this run's to remove; root
// removes any, as its runs give their folders the page's owner.
void PartFolderSweep::lockUnlessHeld(const std::string& name)
{
    FileHandle fd(::openat(m_parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen()) {
        if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP)
            fail(name, errno); // gone, or no folder: nothing of a run's
        return;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return fail(name, errno);
    if (status.st_uid != ::geteuid() && ::geteuid() != 0)
        return fail(name, EPERM);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return; // a run under way holds it
    m_folders.push_back({name, std::move(fd)});
}

void PartFolderSweep::fail(const std::string& name, int error)
{
    const std::string why = error == EPERM ? "it belongs to another user" : std::error_code(error, std::generic_category()).message();
    m_failures.push_back({name, "the folder of parts " + m_parentPath + name + " could not be removed: " + why});
}

void PartFolderSweep::remove(const std::stop_token& stop) noexcept
{
    for (const Locked& folder : m_folders) {
        const int error = RemoveFolder(m_parent.get(), folder.name, folder.fd.get(), stop);
        if (stop.stop_requested())
            break;
        if (error != 0)
            fail(folder.name, error);
    }
    m_folders.clear();
}

// The mark goes last, so that a folder half removed (the run died) is still
// known for a folder of parts. Something in it that is no file (a folder)
// keeps it: it is not removed, as nothing of a run's is ever a folder.
int PartFolderSweep::RemoveFolder(int parent, const std::string& name, int fd, const std::stop_token& stop) noexcept
{
    std::vector<std::string> files = EntryNames(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::erase_if(files, IsMark);
    const int error = UnlinkAll(fd, files, stop);
    if (stop.stop_requested())
        return ECANCELED;
    if (error != 0)
        return error == EISDIR ? ENOTEMPTY : error;
    for (const char* mark : {PartsMark, EarlierPartsMark})
        ::unlinkat(fd, mark, 0);
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        return errno;
    return 0;
}

// A folder that cannot be listed may hold some.
bool PartFolderSweep::AnyIn(const OutputFolder& folder, std::string_view pageBase)
{
    bool listed = false;
    return !PartFolderNames(folder.fd(), pageBase, &listed).empty() || !listed;
}

} // namespace corvasel
