#include "ListingInputs.h"

#include "BadListing.h"
#include "CombinedSource.h"
#include "ListingParser.h"
#include "ListingStore.h"
#include "base/FileHandle.h"
#include "base/Stopped.h"
#include "base/WorkerThread.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace corvasel {

namespace {

// Listings read at once, and the bytes their sorts hold together: each
// also holds its open folders (a folder of 200,000 files takes some 30 MB
// while it is sorted), and a run's memory is to stay within 256 MB.
constexpr std::size_t MaxThreads = 3;
constexpr std::size_t SortBudget = std::size_t(32) << 20;

// Where the listings' top folders stand: a folder of the root that is not
// there, so that no walked folder can lie below it.
std::string FreeRootFolder(std::size_t number)
{
    for (std::size_t attempt = 0;; ++attempt) {
        std::string folder = "/.corvasel-listing-" + std::to_string(number) + (attempt ? "-" + std::to_string(attempt) : "");
        struct stat status {};
        if (::lstat(folder.c_str(), &status) != 0)
            return folder;
    }
}

FileHandle OpenListing(const std::string& file)
{
    if (file == "-")
        return FileHandle(::dup(STDIN_FILENO));
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw BadListing(file, 0, 0, std::string("cannot be opened: ") + std::strerror(errno), true);
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        throw BadListing(file, 0, 0, "is a folder, not a listing", true);
    }
    return FileHandle(fd);
}

} // namespace

std::vector<std::string> AddListings(CombinedSource& source, const std::vector<ListingInput>& inputs, std::time_t now,
                                     const std::function<bool()>& stop)
{
    // Each listing is read by a thread of its own, a few at a time, so that
    // the listings of many machines take about the time of the largest;
    // their sorts share one budget of memory.
    struct Job {
        FileHandle file;
        std::shared_ptr<ListingStore> store;
        ParsedListing parsed;
        std::exception_ptr error;
    };
    std::vector<Job> jobs;
    jobs.reserve(inputs.size());
    for (const ListingInput& input : inputs)
        jobs.push_back({OpenListing(input.file), std::make_shared<ListingStore>(), {}, nullptr});
    const std::size_t parallel = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::min<std::size_t>(MaxThreads, jobs.size()));
    const std::size_t sortBudget = SortBudget / std::max<std::size_t>(parallel, 1);
    const auto parse = [&](std::size_t i) {
        const ListingInput& input = inputs[i];
        try {
            jobs[i].parsed = ParseListing(jobs[i].file.get(), input.file == "-" ? "(standard input)" : input.file, input.label, *jobs[i].store, now,
                                          sortBudget, stop);
        } catch (...) {
            jobs[i].error = std::current_exception();
        }
    };
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++)
            parse(i);
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 1; i < parallel; ++i) {
            if (std::optional<std::jthread> thread = StartWorkerThread("corvasel-listing", [&work](const std::stop_token&) { work(); }))
                threads.push_back(std::move(*thread));
        }
        work();
    }
    // The first listing that is bad, in the order given, is the one named,
    // unless the run is to stop.
    if (stop && stop())
        throw Stopped{};
    for (const Job& job : jobs) {
        if (job.error)
            std::rethrow_exception(job.error);
    }
    std::vector<std::string> roots;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        std::string root = FreeRootFolder(i + 1) + "/" + jobs[i].parsed.caption;
        source.addListing(std::make_unique<ListingSource>(root, jobs[i].store, jobs[i].parsed.top, jobs[i].parsed.files), jobs[i].parsed.shownPath);
        roots.push_back(std::move(root));
    }
    return roots;
}

} // namespace corvasel
