// Measures the conversion core without a window.
//   bench_conversion make-tree DIR FOLDERS FILES_PER_FOLDER
//       writes DIR/top with FOLDERS leaf folders (in groups of 50) of empty files
//   bench_conversion make-wide DIR FILES SUBFOLDERS
//       writes DIR/top with FILES empty files beside SUBFOLDERS one-file subfolders
//   bench_conversion make-chinese DIR FOLDERS FILES_PER_FOLDER
//       as make-tree, with names in Chinese characters
//   bench_conversion read-ahead TOP THREADS RUNS [figures]
//       reads TOP ahead RUNS times with THREADS threads (0: the default),
//       with the files' sizes and times where figures is given (as a run
//       with --details reads them); prints the median seconds and the
//       folders and files read
//   bench_conversion count TOP RUNS
//       counts the files below TOP as a split run does before its walk, RUNS
//       times on one thread and RUNS times with the pool, taking turns;
//       prints both medians, their ratio and the count
//   bench_conversion parse-listing RUNS FILE...
//       reads each listing (corvasel --json, tree -J, rclone lsjson -R) into
//       its temporary file as --listing does, RUNS times; prints the median
//       seconds of each and of all, the entries read and the bytes of the
//       temporary files
//   bench_conversion convert TOP OUTDIR RUNS
//       converts TOP into OUTDIR/page.html RUNS times; prints the median
//       seconds, the median time spent in fsync within a run, the page size
//       and the peak memory the run added
#include "BenchHost.h"
#include "conversion/Conversion.h"
#include "conversion/disk/EntryCount.h"
#include "conversion/disk/FolderChain.h"
#include "conversion/disk/TreeReadAhead.h"
#include "conversion/listings/ListingParser.h"
#include "conversion/listings/ListingStore.h"
#include "conversion/rules/FilePattern.h"
#include "conversion/rules/NameExclusions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Time the run spends making its files durable, summed by the fsync below.
double g_fsyncSeconds = 0;

} // namespace

// Stands in for the C library's fsync within this program, timing each call.
extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    const auto start = std::chrono::steady_clock::now();
    const int result = real(fd);
    g_fsyncSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

namespace {

long ResidentKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::string(field).size());
    return 0;
}

std::string Numbered(const char* prefix, int n, int width)
{
    std::string digits = std::to_string(n);
    return prefix + std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))), '0') + digits;
}

bool MakeFile(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::perror(file.c_str());
        return false;
    }
    ::close(fd);
    return true;
}

struct Names {
    const char* group;
    const char* folder;
    const char* document;
    const char* extension;
};

const Names LatinNames{"group", "folder", "document-", ".txt"};
// Every character here is one Big5 carries.
const Names ChineseNames{"資料群組", "專案資料夾", "會議記錄報告書第", "號.txt"};

int MakeTree(const fs::path& root, int folders, int filesPerFolder, const Names& names = LatinNames)
{
    const fs::path top = root / "top";
    constexpr int perGroup = 50;
    for (int f = 0; f < folders; ++f) {
        const fs::path folder = top / Numbered(names.group, f / perGroup, 3) / Numbered(names.folder, f % perGroup, 3);
        fs::create_directories(folder);
        for (int i = 0; i < filesPerFolder; ++i) {
            if (!MakeFile(folder / (Numbered(names.document, i, 4) + names.extension)))
                return 1;
        }
    }
    std::printf("%s\n", top.c_str());
    return 0;
}

// One folder of many files beside many small subfolders: the shape where a
// walk that redoes a folder's file list on every return costs files x folders.
int MakeWide(const fs::path& root, int files, int subfolders)
{
    const fs::path top = root / "top";
    fs::create_directories(top);
    for (int i = 0; i < files; ++i) {
        if (!MakeFile(top / (Numbered("document-", i, 6) + ".txt")))
            return 1;
    }
    for (int f = 0; f < subfolders; ++f) {
        const fs::path folder = top / Numbered("folder", f, 4);
        fs::create_directories(folder);
        if (!MakeFile(folder / "only.txt"))
            return 1;
    }
    std::printf("%s\n", top.c_str());
    return 0;
}

int Convert(const std::string& top, const std::string& outDir, int runs)
{
    std::vector<double> seconds;
    std::vector<double> fsyncSeconds;
    long addedKiB = 0;
    std::uintmax_t pageSize = 0;
    const long before = ResidentKiB("VmRSS:");
    for (int run = 0; run < runs; ++run) {
        corvasel::bench::BenchHost host(top, outDir + "/page");
        corvasel::Conversion conversion(host);
        g_fsyncSeconds = 0;
        const auto start = std::chrono::steady_clock::now();
        const corvasel::RunOutcome outcome = conversion.RunConversion();
        const auto end = std::chrono::steady_clock::now();
        if (outcome.kind != corvasel::RunOutcome::Kind::Finished) {
            std::fprintf(stderr, "run failed: %s\n", outcome.cause.c_str());
            return 1;
        }
        seconds.push_back(std::chrono::duration<double>(end - start).count());
        fsyncSeconds.push_back(g_fsyncSeconds);
        pageSize = fs::file_size(outcome.pagePath);
        if (run == 0)
            addedKiB = ResidentKiB("VmHWM:") - before;
    }
    std::sort(seconds.begin(), seconds.end());
    std::sort(fsyncSeconds.begin(), fsyncSeconds.end());
    std::printf("median_seconds %.4f\nmedian_fsync_seconds %.4f\npage_bytes %ju\npeak_added_bytes %ld\n", seconds[seconds.size() / 2],
                fsyncSeconds[fsyncSeconds.size() / 2], pageSize, addedKiB * 1024);
    return 0;
}

int ReadAhead(const std::string& top, unsigned threads, int runs, bool figures)
{
    if (threads == 0)
        threads = corvasel::TreeReadAhead::DefaultThreads();
    std::vector<double> seconds;
    std::size_t folders = 0, files = 0;
    for (int run = 0; run < runs; ++run) {
        const int fd = corvasel::OpenFolderByPath(top);
        const auto start = std::chrono::steady_clock::now();
        const corvasel::ReadAheadFolders read = corvasel::TreeReadAhead::Read(fd, top, 0, threads, figures);
        const auto end = std::chrono::steady_clock::now();
        ::close(fd);
        seconds.push_back(std::chrono::duration<double>(end - start).count());
        folders = read.size();
        files = 0;
        for (const auto& [path, folder] : read)
            files += folder.listing->files.size();
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("median_seconds %.4f\nfolders %zu\nfiles %zu\n", seconds[seconds.size() / 2], folders, files);
    return 0;
}

// The cheap count on one thread against the pool's, as a split run makes it
// with its default rules: every file, no hidden one, nothing left out.
int Count(const std::string& top, int runs)
{
    const corvasel::FilePattern pattern("*.*");
    const corvasel::NameExclusions exclusions;
    const corvasel::EntryCountRules rules{pattern, false, exclusions, 0};
    std::vector<double> serial, pooled;
    std::int64_t serialCount = 0, pooledCount = 0;
    const auto timed = [](std::vector<double>& seconds, auto count) {
        const auto start = std::chrono::steady_clock::now();
        const std::int64_t files = count();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        return files;
    };
    for (int run = 0; run < runs; ++run) {
        serialCount = timed(serial, [&] { return corvasel::CountListedEntriesOnOneThread(top, rules, {}); });
        pooledCount = timed(pooled, [&] { return corvasel::CountListedEntries(top, rules, [] {}); });
    }
    std::sort(serial.begin(), serial.end());
    std::sort(pooled.begin(), pooled.end());
    const double one = serial[serial.size() / 2], pool = pooled[pooled.size() / 2];
    std::printf("one_thread_median_seconds %.4f\npool_median_seconds %.4f\npool_threads %u\nratio %.3f\nfiles %lld %lld\n", one, pool,
                corvasel::TreeReadAhead::DefaultThreads(), pool / one, static_cast<long long>(serialCount), static_cast<long long>(pooledCount));
    return 0;
}

int ParseListings(int runs, const std::vector<std::string>& files)
{
    double total = 0;
    for (const std::string& file : files) {
        std::vector<double> seconds;
        std::uint64_t entries = 0, stored = 0;
        for (int run = 0; run < runs; ++run) {
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                std::perror(file.c_str());
                return 1;
            }
            corvasel::ListingStore store;
            const auto start = std::chrono::steady_clock::now();
            const corvasel::ParsedListing parsed = corvasel::ParseListing(fd, file, {}, store, std::time(nullptr));
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            ::close(fd);
            entries = parsed.files + parsed.folders;
            stored = store.size();
        }
        std::sort(seconds.begin(), seconds.end());
        const double median = seconds[seconds.size() / 2];
        total += median;
        std::printf("parse-listing %s: %.3f s median of %d, %llu entries, %.2f s per million, %llu bytes stored\n", file.c_str(), median, runs,
                    static_cast<unsigned long long>(entries), median * 1e6 / static_cast<double>(std::max<std::uint64_t>(entries, 1)),
                    static_cast<unsigned long long>(stored));
    }
    std::printf("parse-listing all: %.3f s\n", total);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "make-tree")
        return MakeTree(args[1], std::stoi(args[2]), std::stoi(args[3]));
    if (args.size() == 4 && args[0] == "make-wide")
        return MakeWide(args[1], std::stoi(args[2]), std::stoi(args[3]));
    if (args.size() == 4 && args[0] == "make-chinese")
        return MakeTree(args[1], std::stoi(args[2]), std::stoi(args[3]), ChineseNames);
    if ((args.size() == 4 || (args.size() == 5 && args[4] == "figures")) && args[0] == "read-ahead")
        return ReadAhead(args[1], static_cast<unsigned>(std::stoi(args[2])), std::stoi(args[3]), args.size() == 5);
    if (args.size() == 3 && args[0] == "count")
        return Count(args[1], std::stoi(args[2]));
    if (args.size() >= 3 && args[0] == "parse-listing")
        return ParseListings(std::stoi(args[1]), {args.begin() + 2, args.end()});
    if (args.size() == 4 && args[0] == "convert")
        return Convert(args[1], args[2], std::stoi(args[3]));
    std::fprintf(
        stderr,
        "usage: bench_conversion make-tree|make-wide|make-chinese DIR N M | read-ahead TOP THREADS RUNS [figures] | count TOP RUNS | parse-listing "
        "RUNS FILE... | convert TOP OUTDIR RUNS\n");
    return 2;
}
