#pragma once

#include "DirectoryListing.h"
#include "ReadingWatch.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace corvasel {

class SharedFolder;
struct LargeRead;

// Reads a folder tree a little ahead of a walk, on a pool of threads, in the
// order the walk comes to its folders (each folder before its subfolders,
// subfolders in their listed order), and holds no more than about `window`
// entries the walk has not yet taken. So a walk of any size is read by
// several threads while its memory stays flat, where TreeReadAhead reads a
// whole tree before the walk starts.
//
// As with TreeReadAhead this is only a shortcut: every folder is opened
// relative to its parent's descriptor, never through a link, and must be the
// very folder its parent listed; the walk takes a listing only when the
// folder it opened itself is the one read here. A folder that cannot be read
// here is left to the walk. A folder the walk passes by without taking it
// (left out, or below the depth limit) is dropped with everything read
// below it.
class StreamingReadAhead {
public:
    // Reads below the top folder, which the walk reads first (through take),
    // down to `levels` levels (0 or below: all), with `threads` threads.
    StreamingReadAhead(std::string topPath, std::int64_t levels, unsigned threads, bool withFigures, std::size_t window, ReadingWatch watch);
    ~StreamingReadAhead();
    StreamingReadAhead(const StreamingReadAhead&) = delete;
    StreamingReadAhead& operator=(const StreamingReadAhead&) = delete;

    // The listing of the folder at path, which the walk has just opened as
    // fd: the one read here when it was read from that very folder, else
    // readHere(), after which the folders below it are read ahead from fd.
    // Waits for a folder being read here; throws Stopped when the
    // watch stops the run while it waits.
    ListingPtr take(const std::string& path, int fd, const FolderIdentity& opened, const std::function<ListingPtr()>& readHere);

    // The entries read that the walk has not taken.
    std::size_t held();

private:
    // A folder's place in the walk's order: the indexes of the subfolders on
    // its path from the top, compared as a sequence.
    using Place = std::vector<std::uint32_t>;

    using Places = std::map<Place, std::string>;

    enum class State : unsigned char { Waiting, Reading, Read, Claimed };

    struct Folder {
        Place place;
        State state = State::Waiting;
        std::int64_t level = 1;
        std::shared_ptr<SharedFolder> parent; // while Waiting
        std::string name;                     // in the parent
        FolderIdentity listed;                // as the parent listed it
        FolderIdentity read;                  // once Read
        ListingPtr listing;                   // once Read
        std::size_t size = 0;                 // entries held, once Read
        bool dropped = false;                 // passed by the walk while Reading
    };

    void work();
    bool nextTask(std::unique_lock<std::mutex>& lock, std::string& path, std::shared_ptr<LargeRead>& part, std::size_t& partIndex);
    bool makeRoomForEarlierFolder();
    void readFolder(const std::string& path);
    void readPart(const std::shared_ptr<LargeRead>& large, std::size_t part);
    void finishRead(const std::string& path, ListingPtr listing, const std::shared_ptr<SharedFolder>& folder, std::unique_lock<std::mutex>& lock);
    void forgetFailed(const std::string& path);
    void addSubfolders(const std::string& path, const Place& place, std::int64_t level, const DirectoryListing& listing,
                       const std::shared_ptr<SharedFolder>& folder);
    void wakeIdleWorkers(std::size_t tasks);
    void release(std::size_t entries);
    void dropBefore(const Place& place);
    void dropBelow(const Place& place);
    void dropWhile(Places::iterator waiting, Places::iterator ahead, Places::iterator claimed, const std::function<bool(const Place&)>& within);
    void waitWhileReading(std::unique_lock<std::mutex>& lock, const std::string& path);
    bool stopping() const;

    std::int64_t m_levels;
    bool m_withFigures;
    std::size_t m_window;
    ReadingWatch m_watch;
    int m_budget;
    bool m_stableInodes = true;
    std::atomic<int> m_open{0};

    std::mutex m_mutex;
    std::condition_variable m_work; // for the pool
    std::condition_variable m_done; // for the walk
    std::unordered_map<std::string, Folder> m_folders;
    Places m_waiting; // by place: the pool reads the first
    Places m_ahead;   // Reading or Read, by place
    Places m_claimed; // let go to make room: the walk reads them
    std::vector<std::pair<std::shared_ptr<LargeRead>, std::size_t>> m_parts;
    std::size_t m_held = 0;   // entries read that the walk has not taken
    std::size_t m_idle = 0;   // workers waiting for a task
    bool m_paused = false;    // the window was full
    bool m_walkWaits = false; // for a folder being read
    bool m_ending = false;
    std::atomic<bool> m_stopped{false};
    std::vector<std::jthread> m_pool;
};

} // namespace corvasel
