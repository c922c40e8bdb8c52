#include "StreamingReadAhead.h"

#include "FolderChain.h"
#include "FolderEntries.h"
#include "SharedFolder.h"
#include "UnreadableFolder.h"
#include "conversion/rules/FolderPaths.h"

#include <algorithm>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace corvasel {

// A folder of many entries, judged by several threads a part each; the one
// that judges the last part finishes the folder.
struct LargeRead {
    LargeRead(std::shared_ptr<SharedFolder> openFolder, std::string folderPath, FolderEntries folderEntries)
        : folder(std::move(openFolder))
        , path(std::move(folderPath))
        , entries(std::move(folderEntries))
    {
    }

    std::shared_ptr<SharedFolder> folder;
    std::string path;
    FolderEntries entries;
    std::atomic<std::size_t> partsLeft{0};
    std::atomic<bool> failed{false};
};

namespace {

// Entries one thread judges at a time in a large folder.
constexpr std::size_t PartSize = 2048;

// Whether `place` lies at or below `folder`.
template<typename Place> bool StartsWith(const Place& place, const Place& folder)
{
    return place.size() >= folder.size() && std::equal(folder.begin(), folder.end(), place.begin());
}

} // namespace

StreamingReadAhead::StreamingReadAhead(std::string topPath, std::int64_t levels, unsigned threads, bool withFigures, std::size_t window,
                                       ReadingWatch watch)
    : m_levels(levels)
    , m_withFigures(withFigures)
    , m_window(std::max<std::size_t>(window, 1))
    , m_watch(std::move(watch))
    , m_budget(DescriptorBudget())
{
    // The walk reads the top itself; the pool starts below it.
    Folder top;
    top.state = State::Claimed;
    m_folders.emplace(std::move(topPath), std::move(top));
    for (unsigned i = 0; i < threads; ++i) {
        try {
            m_pool.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break; // fewer threads, or the walk alone
        }
    }
}

StreamingReadAhead::~StreamingReadAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_stopped.store(true, std::memory_order_relaxed);
    m_work.notify_all();
    m_pool.clear(); // joins
}

bool StreamingReadAhead::stopping() const
{
    if (m_stopped.load(std::memory_order_relaxed))
        return true;
    return m_watch.stopping();
}

void StreamingReadAhead::work()
{
    std::unique_lock lock(m_mutex);
    std::string path;
    std::shared_ptr<LargeRead> large;
    std::size_t part = 0;
    while (nextTask(lock, path, large, part)) {
        lock.unlock();
        if (large)
            readPart(large, part);
        else
            readFolder(path);
        large.reset();
        lock.lock();
    }
}

// Parts of a large folder first: the walk is likely to wait for it.
bool StreamingReadAhead::nextTask(std::unique_lock<std::mutex>& lock, std::string& path, std::shared_ptr<LargeRead>& large, std::size_t& part)
{
    ++m_idle;
    m_work.wait(lock, [this] {
        if (m_ending || !m_parts.empty())
            return true;
        if (m_waiting.empty())
            return false;
        // Once full, the window waits until the walk has taken half of it.
        if (m_held < (m_paused ? m_window / 2 : m_window)) {
            m_paused = false;
            return true;
        }
        m_paused = true;
        return makeRoomForEarlierFolder();
    });
    --m_idle;
    if (m_ending)
        return false;
    if (!m_parts.empty()) {
        std::tie(large, part) = std::move(m_parts.back());
        m_parts.pop_back();
        return true;
    }
    const auto first = m_waiting.begin();
    path = first->second;
    Folder& folder = m_folders.at(path);
    folder.state = State::Reading;
    m_ahead.emplace(first->first, path);
    m_waiting.erase(first);
    return true;
}

// The window is full, but a folder the walk comes to sooner than some read
// ahead waits: those furthest ahead are let go (and read again later), so
// that the window holds the folders right after the walk. Threads that read
// at once, or a walk that outran them, leave such gaps.
bool StreamingReadAhead::makeRoomForEarlierFolder()
{
    while (!m_ahead.empty() && m_waiting.begin()->first < m_ahead.rbegin()->first) {
        const auto furthest = std::prev(m_ahead.end());
        Folder& folder = m_folders.at(furthest->second);
        if (folder.state != State::Read)
            return false;
        // The walk reads it itself when it comes to it, and the pool reads
        // on below it from there.
        std::string path = furthest->second;
        const Place place = folder.place;
        m_held -= folder.size;
        folder.size = 0;
        folder.listing.reset();
        folder.state = State::Claimed;
        m_ahead.erase(furthest);
        dropBelow(place);
        m_claimed.emplace(place, std::move(path));
        if (m_held < m_window)
            return true;
    }
    return false;
}

void StreamingReadAhead::readFolder(const std::string& path)
{
    std::shared_ptr<SharedFolder> parent;
    std::string name;
    FolderIdentity listed;
    {
        const std::lock_guard lock(m_mutex);
        Folder& folder = m_folders.at(path);
        parent = std::move(folder.parent);
        name = folder.name;
        listed = folder.listed;
    }
    const int fd = OpenFolderAt(parent->fd(), name.c_str(), O_NOFOLLOW);
    parent.reset();
    FolderIdentity opened;
    if (fd < 0 || !IdentityOf(fd, opened) || !IsListedFolder(opened, listed, m_stableInodes)) {
        if (fd >= 0)
            ::close(fd);
        forgetFailed(path); // left to the walk
        return;
    }
    m_open.fetch_add(1, std::memory_order_relaxed);
    const auto folder = std::make_shared<SharedFolder>(fd, m_open);
    try {
        FolderEntries entries(fd, path, m_withFigures, [this] { return stopping(); });
        if (entries.size() <= 2 * PartSize) {
            entries.judgePart(0);
            auto listing = std::make_shared<const DirectoryListing>(entries.finish());
            std::unique_lock lock(m_mutex);
            finishRead(path, std::move(listing), folder, lock);
            return;
        }
        auto large = std::make_shared<LargeRead>(folder, path, std::move(entries));
        const std::size_t parts = large->entries.divide(PartSize);
        large->partsLeft.store(parts, std::memory_order_relaxed);
        {
            const std::lock_guard lock(m_mutex);
            for (std::size_t i = parts; i-- > 0;)
                m_parts.emplace_back(large, i);
        }
        m_work.notify_all();
    } catch (...) {
        // Unreadable, stopped or out of memory: the walk reads it, or stops.
        forgetFailed(path);
    }
}

void StreamingReadAhead::readPart(const std::shared_ptr<LargeRead>& large, std::size_t part)
{
    try {
        if (!large->failed.load(std::memory_order_relaxed))
            large->entries.judgePart(part);
    } catch (...) {
        large->failed.store(true, std::memory_order_relaxed);
    }
    if (large->partsLeft.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (large->failed.load(std::memory_order_relaxed)) {
        forgetFailed(large->path);
        return;
    }
    try {
        auto listing = std::make_shared<const DirectoryListing>(large->entries.finish());
        std::unique_lock lock(m_mutex);
        finishRead(large->path, std::move(listing), large->folder, lock);
    } catch (...) {
        forgetFailed(large->path);
    }
}

// Keeps the listing for the walk and queues the subfolders below it.
void StreamingReadAhead::finishRead(const std::string& path, ListingPtr listing, const std::shared_ptr<SharedFolder>& folder,
                                    std::unique_lock<std::mutex>& lock)
{
    Folder& read = m_folders.at(path);
    if (read.dropped) {
        m_ahead.erase(read.place);
        m_folders.erase(path);
    } else {
        read.state = State::Read;
        read.size = listing->files.size() + listing->subfolders.size() + 1;
        m_held += read.size;
        addSubfolders(path, read.place, read.level, *listing, folder);
        read.listing = std::move(listing);
    }
    const bool walkWaits = m_walkWaits;
    lock.unlock();
    if (walkWaits)
        m_done.notify_all();
}

void StreamingReadAhead::forgetFailed(const std::string& path)
{
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_folders.find(path);
        if (found == m_folders.end())
            return;
        m_ahead.erase(found->second.place);
        m_folders.erase(found);
        if (!m_walkWaits)
            return;
    }
    m_done.notify_all();
}

// A folder whose subfolders wait keeps its descriptor open; past the budget
// the walk reads on below it by itself.
void StreamingReadAhead::addSubfolders(const std::string& path, const Place& place, std::int64_t level, const DirectoryListing& listing,
                                       const std::shared_ptr<SharedFolder>& folder)
{
    const bool deeper = m_levels <= 0 || level < m_levels;
    if (!deeper || listing.subfolders.empty() || m_open.load(std::memory_order_relaxed) > m_budget)
        return;
    for (std::size_t i = 0; i < listing.subfolders.size(); ++i) {
        const Subfolder& sub = listing.subfolders[i];
        Folder child;
        child.place = place;
        child.place.push_back(static_cast<std::uint32_t>(i));
        child.level = level + 1;
        child.parent = folder;
        child.name = sub.name;
        child.listed = sub.identity;
        std::string childPath = ChildPath(path, sub.name);
        const Place childPlace = child.place;
        if (m_folders.emplace(childPath, std::move(child)).second)
            m_waiting.emplace(childPlace, std::move(childPath));
    }
    wakeIdleWorkers(listing.subfolders.size());
}

void StreamingReadAhead::wakeIdleWorkers(std::size_t tasks)
{
    if (m_idle == 0)
        return;
    if (tasks >= m_idle)
        m_work.notify_all();
    else
        for (std::size_t i = 0; i < tasks; ++i)
            m_work.notify_one();
}

// The walk took what was held: the pool reads on once half the window is free.
void StreamingReadAhead::release(std::size_t entries)
{
    m_held -= entries;
    if (m_paused && m_held <= m_window / 2) {
        m_paused = false;
        m_work.notify_all();
    }
}

// The walk has come to `place`: whatever lies before it was passed by.
void StreamingReadAhead::dropBefore(const Place& place)
{
    dropWhile(m_waiting.begin(), m_ahead.begin(), m_claimed.begin(), [&](const Place& other) { return other < place; });
}

// A folder read here that the walk did not find there: what was queued or
// read below it belongs to another folder.
void StreamingReadAhead::dropBelow(const Place& place)
{
    dropWhile(m_waiting.lower_bound(place), m_ahead.lower_bound(place), m_claimed.lower_bound(place),
              [&](const Place& other) { return StartsWith(other, place); });
}

// Lets go of the folders from those places on, as long as `within` holds.
void StreamingReadAhead::dropWhile(Places::iterator waiting, Places::iterator ahead, Places::iterator claimed,
                                   const std::function<bool(const Place&)>& within)
{
    while (waiting != m_waiting.end() && within(waiting->first)) {
        m_folders.erase(waiting->second);
        waiting = m_waiting.erase(waiting);
    }
    while (claimed != m_claimed.end() && within(claimed->first)) {
        m_folders.erase(claimed->second);
        claimed = m_claimed.erase(claimed);
    }
    while (ahead != m_ahead.end() && within(ahead->first)) {
        Folder& folder = m_folders.at(ahead->second);
        if (folder.state == State::Reading) {
            folder.dropped = true; // its reader lets it go
            ++ahead;
            continue;
        }
        release(folder.size);
        m_folders.erase(ahead->second);
        ahead = m_ahead.erase(ahead);
    }
}

void StreamingReadAhead::waitWhileReading(std::unique_lock<std::mutex>& lock, const std::string& path)
{
    for (;;) {
        const auto found = m_folders.find(path);
        if (found == m_folders.end() || found->second.state != State::Reading)
            return;
        m_walkWaits = true;
        const bool woken = m_done.wait_for(lock, ReadingWatch::PauseInterval) != std::cv_status::timeout;
        m_walkWaits = false;
        if (woken)
            continue;
        lock.unlock();
        const bool goOn = !m_watch.stopping() && (!m_watch.pause || m_watch.pause());
        lock.lock();
        if (!goOn)
            throw Stopped{};
    }
}

std::size_t StreamingReadAhead::held()
{
    const std::lock_guard lock(m_mutex);
    return m_held;
}

ListingPtr StreamingReadAhead::take(const std::string& path, int fd, const FolderIdentity& opened, const std::function<ListingPtr()>& readHere)
{
    std::unique_lock lock(m_mutex);
    waitWhileReading(lock, path);
    const auto found = m_folders.find(path);
    if (found == m_folders.end()) {
        lock.unlock();
        return readHere();
    }
    const Place place = found->second.place;
    const std::int64_t level = found->second.level;
    dropBefore(place);
    if (found->second.state == State::Read) {
        ListingPtr listing = found->second.listing;
        const bool same = IsListedFolder(opened, found->second.listed, m_stableInodes);
        release(found->second.size);
        m_ahead.erase(place);
        m_folders.erase(found);
        if (same)
            return listing;
        dropBelow(place);
        lock.unlock();
        return readHere();
    }
    // Waiting, or the top: the walk reads it, and the pool reads on below it.
    m_waiting.erase(place);
    m_claimed.erase(place);
    m_folders.erase(found);
    lock.unlock();
    ListingPtr listing = readHere();
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return listing;
    lock.lock();
    if (place.empty())
        m_stableInodes = KeepsInodeNumbers(copy);
    m_open.fetch_add(1, std::memory_order_relaxed);
    addSubfolders(path, place, level, *listing, std::make_shared<SharedFolder>(copy, m_open));
    return listing;
}

} // namespace corvasel
