#include "PartFolder.h"

#include "base/WorkerThread.h"

#include "output/files/OutputFolder.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace corvasel {

namespace {

constexpr std::string_view PartsInfix = ".parts-";
constexpr const char* PublishedMark = ".published";
// A run's id: its start in UTC to the second, then eight random hex digits.
constexpr std::size_t TimeDigits = 14;
constexpr std::size_t RandomDigits = 8;

std::string RunId()
{
    char when[TimeDigits + 1] = {};
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    std::strftime(when, sizeof when, "%Y%m%d%H%M%S", &utc);
    unsigned random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random)
        random = static_cast<unsigned>(::getpid()) * 2654435761u ^ static_cast<unsigned>(std::clock());
    static constexpr char Hex[] = "0123456789abcdef";
    std::string id(when);
    id += '-';
    for (std::size_t i = 0; i < RandomDigits; ++i)
        id += Hex[(random >> (4 * i)) & 0xF];
    return id;
}

bool IsRunId(std::string_view id)
{
    if (id.size() != TimeDigits + 1 + RandomDigits || id[TimeDigits] != '-')
        return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const bool ok = i < TimeDigits ? (c >= '0' && c <= '9') : i == TimeDigits || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (!ok)
            return false;
    }
    return true;
}

int OpenOwnedFolder(int parent, const std::string& name)
{
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The names in the folder open as listing, which this closes; none when it
// cannot be listed.
std::vector<std::string> EntryNames(int listing) noexcept
{
    std::vector<std::string> names;
    if (listing < 0)
        return names;
    DIR* const entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(entries);
    return names;
}

// Removes the folder of parts open as fd, by name in parent: the files in it,
// then the folder. Never follows a link: unlinkat removes the link itself.
void RemovePartFolder(int parent, const std::string& name, int fd) noexcept
{
    const std::vector<std::string> names = EntryNames(::dup(fd));
    for (const std::string& entryName : names)
        ::unlinkat(fd, entryName.c_str(), 0);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

bool PublishedLater(const PartFolder::OtherFolder& a, const PartFolder::OtherFolder& b)
{
    if (a.published->tv_sec != b.published->tv_sec)
        return a.published->tv_sec > b.published->tv_sec;
    if (a.published->tv_nsec != b.published->tv_nsec)
        return a.published->tv_nsec > b.published->tv_nsec;
    return a.name > b.name;
}

} // namespace

std::string PartsLock::FileName(std::string_view pageBase) { return "." + std::string(pageBase) + ".parts.lock"; }

PartsLock::PartsLock(const OutputFolder& folder, std::string_view pageBase)
{
    const std::string name = FileName(pageBase);
    // Nothing but a plain file is opened: a device or a pipe at the name
    // might do something on open.
    struct stat status {};
    if (::fstatat(folder.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(status.st_mode))
        FailWith(EEXIST, "cannot lock " + folder.pathOf(name) + ": it is no plain file");
    m_file = FileHandle(RetryInterrupted(folder.stopCheck(), [&] {
        return ::openat(folder.fd(), name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    }));
    if (!m_file.isOpen())
        FailWith(errno, "cannot lock " + folder.pathOf(name));
    if (::fstat(m_file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        FailWith(EEXIST, "cannot lock " + folder.pathOf(name) + ": it is no plain file");
    if (RetryInterrupted(folder.stopCheck(), [&] { return ::flock(m_file.get(), LOCK_EX); }) != 0)
        FailWith(errno, "cannot lock " + folder.pathOf(name));
}

bool IsPartFolderName(std::string_view name, std::string_view pageBase)
{
    return name.size() > pageBase.size() + PartsInfix.size() && name.starts_with(pageBase) && name.substr(pageBase.size()).starts_with(PartsInfix)
        && IsRunId(name.substr(pageBase.size() + PartsInfix.size()));
}

PartFolder::PartFolder(const OutputFolder& folder, std::string pageBase)
    : m_folder(folder)
    , m_pageBase(std::move(pageBase))
{
    const PartsLock lock(m_folder, m_pageBase);
    create();
    startRemovingLeftovers();
}

// The folders no reader needs even now, those older than the page in place
// and those of runs that never published, go while this run walks: a folder
// of a large tree's parts takes seconds to remove. The page in place keeps
// its folder whatever becomes of this run.
void PartFolder::startRemovingLeftovers() noexcept
{
    std::vector<OtherFolder> leftovers = lockUnneededFolders();
    if (leftovers.empty())
        return;
    const int parent = ::fcntl(m_folder.fd(), F_DUPFD_CLOEXEC, 0);
    if (parent < 0)
        return;
    m_removal = StartWorkerThread(RemovalThreadName, [parent, folders = std::move(leftovers)](const std::stop_token&) {
        for (const OtherFolder& other : folders)
            RemovePartFolder(parent, other.name, other.fd.get());
        ::close(parent);
    });
    if (!m_removal)
        ::close(parent); // no thread to spare: they go at the end
}

PartFolder::~PartFolder()
{
    if (!m_published && m_fd.isOpen())
        RemovePartFolder(m_folder.fd(), m_name, m_fd.get());
}

// Made under the lock, and held with a shared lock at once, so that no other
// run takes it for a folder left over before this one holds it.
void PartFolder::create()
{
    for (int attempt = 0; attempt < 16 && !m_fd.isOpen(); ++attempt) {
        const std::string name = m_pageBase + std::string(PartsInfix) + RunId();
        if (RetryInterrupted(m_folder.stopCheck(), [&] { return ::mkdirat(m_folder.fd(), name.c_str(), 0777); }) != 0) {
            if (errno == EEXIST)
                continue;
            FailWith(errno, "cannot create folder " + m_folder.pathOf(name));
        }
        m_fd = FileHandle(OpenOwnedFolder(m_folder.fd(), name));
        if (!m_fd.isOpen())
            FailWith(errno ? errno : EPERM, "cannot open folder " + m_folder.pathOf(name));
        m_name = name;
    }
    if (!m_fd.isOpen())
        FailWith(EEXIST, "cannot create a folder of parts for " + m_folder.pathOf(m_pageBase));
    if (::flock(m_fd.get(), LOCK_SH | LOCK_NB) != 0)
        FailWith(errno, "cannot lock folder " + m_folder.pathOf(m_name));
}

const StopCheck& PartFolder::stopCheck() const { return m_folder.stopCheck(); }

void PartFolder::write(const std::string& fileName, std::string_view bytes) const { write(fileName, bytes, m_folder.stopCheck()); }

void PartFolder::write(const std::string& fileName, std::string_view bytes, const StopCheck& stop) const
{
    const std::string path = m_folder.pathOf(m_name + "/" + fileName);
    FileHandle file(RetryInterrupted(
        stop, [&] { return ::openat(m_fd.get(), fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666); }));
    if (!file.isOpen())
        FailWith(errno, "cannot create " + path);
    file.writeAll(bytes, path, stop);
    file.close(path);
}

void PartFolder::append(const std::string& fileName, std::string_view bytes, const StopCheck& stop) const
{
    const std::string path = m_folder.pathOf(m_name + "/" + fileName);
    FileHandle file(
        RetryInterrupted(stop, [&] { return ::openat(m_fd.get(), fileName.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC); }));
    if (!file.isOpen())
        FailWith(errno, "cannot open " + path);
    file.writeAll(bytes, path, stop);
    file.close(path);
}

// One sync of the file system for all parts: a tree of many folders has as
// many parts, and a sync each would cost far more than the run.
void PartFolder::sync() const
{
    const std::string path = m_folder.pathOf(m_name);
    if (RetryInterrupted(m_folder.stopCheck(), [&] { return ::syncfs(m_fd.get()); }) != 0)
        FailWith(errno, "cannot write " + path);
    if (RetryInterrupted(m_folder.stopCheck(), [&] { return ::fsync(m_fd.get()); }) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        FailWith(errno, "cannot write folder " + path);
    m_folder.sync();
}

void PartFolder::publish(const std::function<void()>& putPageInPlace)
{
    sync();
    const PartsLock lock(m_folder, m_pageBase);
    markPublished();
    putPageInPlace();
    m_published = true;
    removeUnneededFolders();
}

// The mark's time orders the published folders: the newest other than this
// run's is the one the page just replaced pointed to.
void PartFolder::markPublished() const
{
    write(PublishedMark, {});
    if (RetryInterrupted(m_folder.stopCheck(), [&] { return ::fsync(m_fd.get()); }) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        FailWith(errno, "cannot write folder " + m_folder.pathOf(m_name));
}

// Every other folder of parts of this page that no run holds: the newest
// published one stays, for readers of the page just replaced; older ones and
// those of runs that never published go. A folder one cannot list or remove
// stays; the page is in place, so that is no failure.
void PartFolder::removeUnneededFolders() const noexcept
{
    for (const OtherFolder& other : lockUnneededFolders())
        RemovePartFolder(m_folder.fd(), other.name, other.fd.get());
}

// Locked, so that no other run takes them while they are removed.
std::vector<PartFolder::OtherFolder> PartFolder::lockUnneededFolders() const noexcept
{
    std::vector<std::string> names;
    for (std::string& name : EntryNames(::openat(m_folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)))
        if (name != m_name && IsPartFolderName(name, m_pageBase))
            names.push_back(std::move(name));

    std::vector<OtherFolder> others;
    for (const std::string& name : names) {
        FileHandle fd(OpenOwnedFolder(m_folder.fd(), name));
        if (!fd.isOpen() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue; // gone, not ours, or a run under way holds it
        OtherFolder other{name, std::move(fd), std::nullopt};
        struct stat mark {};
        if (::fstatat(other.fd.get(), PublishedMark, &mark, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(mark.st_mode))
            other.published = mark.st_mtim;
        others.push_back(std::move(other));
    }
    const auto previous = std::max_element(others.begin(), others.end(), [](const OtherFolder& a, const OtherFolder& b) {
        return b.published && (!a.published || PublishedLater(b, a));
    });
    if (previous != others.end() && previous->published)
        others.erase(previous);
    return others;
}

} // namespace corvasel
