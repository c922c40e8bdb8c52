/* Makes a realistic folder tree of a given number of files for the
 * benchmarks, fast (seconds per million files) and the same for the same
 * seed:
 *
 *   tree-generator [--seed=N] [--big=N] [--jobs=N] FILES FOLDER
 *
 * FOLDER is made when missing and must be empty. Below it: sections of
 * folders 4 to 8 levels deep, about 20 files a folder, a fifth of all names
 * in Chinese, and one folder of --big files (200,000 by default; a fifth of
 * FILES where that is less). Files have sizes (sparse) and modification
 * times spread over ten years. It refuses to start when the file system has
 * too few free inodes, and prints what it made and how long it took.
 *
 * Sections are planned one after another from the seed, then made by --jobs
 * threads (4 by default): each section's names come from its own seed, so
 * the tree does not depend on the threads.
 *
 *   tree-generator --listing=FORMAT [--seed=N] [--big=N] FILES NAME
 *
 * makes no files: it writes to standard output the listing of the very tree
 * it would make, its top folder named NAME, as a listing made elsewhere
 * would read: FORMAT tree (tree -J -s -D --timefmt %FT%T%z's shape), rclone
 * (rclone lsjson -R's, its entries in an order of their own) or paths (one
 * file's path a line, for tree --fromfile). */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

enum { MinDepth = 4, MaxDepth = 8, MinFiles = 10, MaxFiles = 30 };

static const char* const ChineseWords[] = {
    "報告", "會議紀錄", "照片", "資料", "文件", "專案", "備份", "音樂", "影片", "設計",
    "草稿", "合約", "發票", "簡報", "筆記", "預算", "計畫", "客戶", "產品", "測試",
};
static const char* const Words[] = {
    "report", "notes", "photo", "data", "draft", "invoice", "backup", "music", "video", "design",
    "summary", "budget", "plan", "client", "product", "test", "archive", "scan", "build", "log",
};
static const char* const Extensions[] = {
    ".txt", ".jpg", ".png", ".pdf", ".docx", ".xlsx", ".mp3", ".c", ".h", ".md", ".zip", ".log",
};
#define COUNT(array) (sizeof(array) / sizeof((array)[0]))

/* 2015-01-01 and ten years after, in seconds. */
static const int64_t TimeBase = 1420070400;
static const int64_t TimeSpan = 315360000;

struct Random {
    uint64_t state;
};

/* splitmix64: small, fast, and good enough for names and sizes. */
static uint64_t Next(struct Random* random)
{
    uint64_t z = (random->state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

static unsigned Below(struct Random* random, unsigned bound) { return (unsigned)(Next(random) % bound); }

static void Fail(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    fputs("tree-generator: ", stderr);
    vfprintf(stderr, format, arguments);
    va_end(arguments);
    fputc('\n', stderr);
    exit(1);
}

/* The listing being written (--listing), where one is. */
enum ListingFormat { NoListing, TreeListing, RcloneListing, PathListing };
static struct {
    enum ListingFormat format;
    int on; /* not while sections are planned */
    char path[4096]; /* of the folder open last, below the top ("" at the top) */
    size_t ends[64]; /* the path's length before each open folder */
    int depth;
    int hasEntries[64]; /* the open folders' contents so far, for the commas */
} g_listing;

/* The comma before an entry of the open folder; rclone's listing is one
 * array, whose commas are the top's. */
static void ListingSeparator(void)
{
    const int level = g_listing.format == RcloneListing ? 0 : g_listing.depth;
    if (g_listing.hasEntries[level])
        fputs(",\n", stdout);
    else if (g_listing.format == TreeListing)
        fputs("\n", stdout);
    g_listing.hasEntries[level] = 1;
}

static void ListingTime(int64_t when, char* text, size_t size)
{
    const time_t seconds = (time_t)when;
    struct tm utc;
    gmtime_r(&seconds, &utc);
    strftime(text, size, g_listing.format == TreeListing ? "%Y-%m-%dT%H:%M:%S+0000" : "%Y-%m-%dT%H:%M:%SZ", &utc);
}

/* The path of an entry of the folder open last. */
static const char* ListingPath(const char* name)
{
    static char path[4096 + 64];
    snprintf(path, sizeof path, "%s%s%s", g_listing.path, g_listing.path[0] ? "/" : "", name);
    return path;
}

static void ListFolderStart(const char* name)
{
    if (!g_listing.on)
        return;
    if (g_listing.format == TreeListing) {
        ListingSeparator();
        printf("{\"type\":\"directory\",\"name\":\"%s\",\"contents\":[", name);
    } else if (g_listing.format == RcloneListing) {
        ListingSeparator();
        printf("{\"Path\":\"%s\",\"Name\":\"%s\",\"Size\":-1,\"MimeType\":\"inode/directory\",\"ModTime\":\"2024-01-01T00:00:00Z\",\"IsDir\":true}",
               ListingPath(name), name);
    }
    g_listing.ends[g_listing.depth] = strlen(g_listing.path);
    const char* path = ListingPath(name);
    const size_t length = strlen(path);
    if (length >= sizeof g_listing.path)
        Fail("a path too long for the listing: %s", path);
    memcpy(g_listing.path, path, length + 1);
    g_listing.hasEntries[++g_listing.depth] = 0;
}

static void ListFolderEnd(void)
{
    if (!g_listing.on)
        return;
    --g_listing.depth;
    g_listing.path[g_listing.ends[g_listing.depth]] = '\0';
    if (g_listing.format == TreeListing)
        fputs("]}", stdout);
}

static void ListFile(const char* name, off_t size, int64_t when)
{
    if (!g_listing.on)
        return;
    char time[32];
    ListingTime(when, time, sizeof time);
    if (g_listing.format == PathListing) {
        puts(ListingPath(name));
        return;
    }
    ListingSeparator();
    if (g_listing.format == RcloneListing)
        printf("{\"Path\":\"%s\",\"Name\":\"%s\",\"Size\":%lld,\"MimeType\":\"application/octet-stream\",\"ModTime\":\"%s\",\"IsDir\":false}",
               ListingPath(name), name, (long long)size, time);
    else
        printf("{\"type\":\"file\",\"name\":\"%s\",\"size\":%lld,\"time\":\"%s\"}", name, (long long)size, time);
}

/* What a section made, or would make. */
struct Tally {
    uint64_t files;
    uint64_t folders;
    uint64_t chinese; /* names, of files and folders */
    int deepest;      /* levels below FOLDER */
};

struct Section {
    uint64_t seed;
    uint64_t budget; /* files it may make; it stops there */
    int big;         /* the section that holds the big folder */
    struct Tally made;
};

struct Plan {
    struct Section* sections;
    size_t count;
    uint64_t bigFiles;
    int top; /* FOLDER, open */
    size_t nextSection;
    pthread_mutex_t lock;
};

/* A name: a word (a Chinese one for a fifth), a number that keeps it apart
 * from its siblings and, for a file, an extension. */
static void MakeName(struct Random* random, char* name, size_t size, unsigned index, int file, struct Tally* tally)
{
    const int chinese = Below(random, 5) == 0;
    const char* word = chinese ? ChineseWords[Below(random, COUNT(ChineseWords))] : Words[Below(random, COUNT(Words))];
    const char* extension = file ? Extensions[Below(random, COUNT(Extensions))] : "";
    snprintf(name, size, "%s-%04u%s", word, index, extension);
    tally->chinese += (uint64_t)chinese;
}

/* Sizes from empty to 16 MB, most of them small; sparse, so they cost no
 * blocks. */
static off_t FileSize(struct Random* random) { return (off_t)(Next(random) % ((uint64_t)1 << Below(random, 25))); }

static void MakeFile(int folder, const char* name, off_t size, int64_t when)
{
    const int fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        Fail("cannot make %s: %s", name, strerror(errno));
    const struct timespec times[2] = {{(time_t)when, 0}, {(time_t)when, 0}};
    if ((size > 0 && ftruncate(fd, size) != 0) || futimens(fd, times) != 0)
        Fail("cannot set the size or time of %s: %s", name, strerror(errno));
    close(fd);
}

static int MakeFolder(int parent, const char* name)
{
    if (mkdirat(parent, name, 0755) != 0)
        Fail("cannot make the folder %s: %s", name, strerror(errno));
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        Fail("cannot open the folder %s: %s", name, strerror(errno));
    return fd;
}

/* Makes count files in folder (when folder >= 0; else only counts them). */
static void Files(struct Random* random, int folder, uint64_t count, uint64_t* budget, struct Tally* tally)
{
    char name[64];
    for (uint64_t i = 0; i < count && *budget > 0; i++, (*budget)--) {
        MakeName(random, name, sizeof name, (unsigned)i, 1, tally);
        const off_t size = FileSize(random);
        const int64_t when = TimeBase + (int64_t)(Next(random) % (uint64_t)TimeSpan);
        if (folder >= 0)
            MakeFile(folder, name, size, when);
        ListFile(name, size, when);
        tally->files++;
    }
}

/* One folder at level (1 for a section) of a section depth levels deep:
 * its files, then its subfolders. */
static void Folder(struct Random* random, int folder, int level, int depth, uint64_t* budget, struct Tally* tally)
{
    tally->folders++;
    if (level > tally->deepest)
        tally->deepest = level;
    Files(random, folder, MinFiles + Below(random, MaxFiles - MinFiles + 1), budget, tally);
    /* A section fans out at once; deeper, some folders have none. */
    const unsigned subfolders = level >= depth ? 0 : level == 1 ? 2 + Below(random, 3) : Below(random, 5);
    for (unsigned i = 0; i < subfolders && *budget > 0; i++) {
        char name[64];
        MakeName(random, name, sizeof name, i, 0, tally);
        const int child = folder >= 0 ? MakeFolder(folder, name) : -1;
        ListFolderStart(name);
        Folder(random, child, level + 1, depth, budget, tally);
        ListFolderEnd();
        if (child >= 0)
            close(child);
    }
}

/* A section below top (when top >= 0; else only counted): a folder tree of
 * its own depth, and, in the big section, the big folder at its level 2. */
static struct Tally MakeSection(const struct Section* section, unsigned index, int top, uint64_t bigFiles)
{
    struct Random random = {section->seed};
    struct Tally tally = {0, 0, 0, 0};
    uint64_t budget = section->budget;
    char name[64];
    MakeName(&random, name, sizeof name, index, 0, &tally);
    const int folder = top >= 0 ? MakeFolder(top, name) : -1;
    ListFolderStart(name);
    if (section->big) {
        const int big = folder >= 0 ? MakeFolder(folder, "大資料夾") : -1;
        uint64_t bigBudget = bigFiles;
        tally.folders++;
        tally.chinese++;
        tally.deepest = 2;
        ListFolderStart("大資料夾");
        Files(&random, big, bigFiles, &bigBudget, &tally);
        ListFolderEnd();
        if (big >= 0)
            close(big);
    }
    Folder(&random, folder, 1, MinDepth + (int)Below(&random, MaxDepth - MinDepth + 1), &budget, &tally);
    ListFolderEnd();
    if (folder >= 0)
        close(folder);
    return tally;
}

/* Sections one after another until they hold files, the big folder's
 * included; the last one is cut short. */
static void PlanSections(struct Plan* plan, uint64_t files, uint64_t seed)
{
    size_t room = 64;
    plan->sections = malloc(room * sizeof *plan->sections);
    struct Random seeds = {seed};
    uint64_t remaining = files - plan->bigFiles;
    do {
        if (plan->count == room) {
            room *= 2;
            plan->sections = realloc(plan->sections, room * sizeof *plan->sections);
        }
        if (!plan->sections)
            Fail("out of memory");
        struct Section* section = &plan->sections[plan->count];
        section->seed = Next(&seeds);
        section->budget = UINT64_MAX;
        section->big = plan->count == 0;
        const struct Tally whole = MakeSection(section, (unsigned)plan->count, -1, plan->bigFiles);
        const uint64_t own = whole.files - (section->big ? plan->bigFiles : 0);
        section->budget = own < remaining ? own : remaining;
        remaining -= section->budget;
        plan->count++;
    } while (remaining > 0);
}

static void* Worker(void* argument)
{
    struct Plan* plan = argument;
    for (;;) {
        pthread_mutex_lock(&plan->lock);
        const size_t index = plan->nextSection++;
        pthread_mutex_unlock(&plan->lock);
        if (index >= plan->count)
            return NULL;
        struct Section* section = &plan->sections[index];
        section->made = MakeSection(section, (unsigned)index, plan->top, plan->bigFiles);
    }
}

static uint64_t Number(const char* text, const char* what)
{
    char* end = NULL;
    errno = 0;
    const unsigned long long value = strtoull(text, &end, 10);
    if (errno || end == text || *end || text[0] == '-')
        Fail("%s must be a number: %s", what, text);
    return (uint64_t)value;
}

static const char* FileSystemName(int folder)
{
    struct statfs about;
    if (fstatfs(folder, &about) != 0)
        return "unknown";
    switch ((unsigned long)about.f_type) {
    case 0xef53: return "ext4";
    case 0x01021994: return "tmpfs";
    case 0x58465342: return "xfs";
    case 0x9123683e: return "btrfs";
    case 0x794c7630: return "overlayfs";
    default: return "other";
    }
}

static double Seconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static void OpenEmptyFolder(struct Plan* plan, const char* path)
{
    if (mkdir(path, 0755) != 0 && errno != EEXIST)
        Fail("cannot make %s: %s", path, strerror(errno));
    plan->top = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (plan->top < 0)
        Fail("cannot open %s: %s", path, strerror(errno));
    const int probe = dup(plan->top);
    DIR* listing = probe >= 0 ? fdopendir(probe) : NULL;
    if (!listing)
        Fail("cannot list %s: %s", path, strerror(errno));
    for (const struct dirent* entry; (entry = readdir(listing));)
        if (strcmp(entry->d_name, ".") && strcmp(entry->d_name, "..") && strcmp(entry->d_name, "lost+found"))
            Fail("%s is not empty", path);
    closedir(listing);
}

/* The listing of the tree, section after section on this thread, in the
 * order the tree would be made. */
static int WriteListing(struct Plan* plan, uint64_t files, uint64_t seed, const char* name)
{
    static char buffer[1 << 20];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    PlanSections(plan, files, seed);
    g_listing.on = 1;
    if (g_listing.format == TreeListing)
        printf("[\n{\"type\":\"directory\",\"name\":\"%s\",\"contents\":[", name);
    else if (g_listing.format == RcloneListing)
        fputs("[\n", stdout);
    g_listing.hasEntries[0] = 0;
    if (g_listing.format == TreeListing)
        g_listing.depth = 1;
    struct Tally total = {0, 1, 0, 0};
    for (size_t i = 0; i < plan->count; i++) {
        const struct Tally made = MakeSection(&plan->sections[i], (unsigned)i, -1, plan->bigFiles);
        total.files += made.files;
        total.folders += made.folders;
    }
    if (g_listing.format == TreeListing)
        printf("\n]},\n{\"type\":\"report\",\"directories\":%" PRIu64 ",\"files\":%" PRIu64 "}\n]\n", total.folders, total.files);
    else if (g_listing.format == RcloneListing)
        fputs("\n]\n", stdout);
    if (fflush(stdout) != 0)
        Fail("cannot write the listing: %s", strerror(errno));
    free(plan->sections);
    return total.files == files ? 0 : 1;
}

int main(int argc, char** argv)
{
    uint64_t seed = 1, big = 200000, jobs = 4;
    int operand = 1;
    for (; operand < argc && strncmp(argv[operand], "--", 2) == 0; operand++) {
        if (strncmp(argv[operand], "--seed=", 7) == 0)
            seed = Number(argv[operand] + 7, "--seed");
        else if (strncmp(argv[operand], "--big=", 6) == 0)
            big = Number(argv[operand] + 6, "--big");
        else if (strncmp(argv[operand], "--jobs=", 7) == 0)
            jobs = Number(argv[operand] + 7, "--jobs");
        else if (strcmp(argv[operand], "--listing=tree") == 0)
            g_listing.format = TreeListing;
        else if (strcmp(argv[operand], "--listing=rclone") == 0)
            g_listing.format = RcloneListing;
        else if (strcmp(argv[operand], "--listing=paths") == 0)
            g_listing.format = PathListing;
        else
            Fail("unknown option %s", argv[operand]);
    }
    if (argc - operand != 2)
        Fail("usage: tree-generator [--seed=N] [--big=N] [--jobs=N] FILES FOLDER");
    const uint64_t files = Number(argv[operand], "FILES");
    if (files == 0 || jobs == 0 || jobs > 64)
        Fail("FILES must be at least 1 and --jobs 1 to 64");

    struct Plan plan = {NULL, 0, big < files / 5 ? big : files / 5, -1, 0, PTHREAD_MUTEX_INITIALIZER};
    if (g_listing.format != NoListing)
        return WriteListing(&plan, files, seed, argv[operand + 1]);
    OpenEmptyFolder(&plan, argv[operand + 1]);
    PlanSections(&plan, files, seed);
    uint64_t folders = 1;
    for (size_t i = 0; i < plan.count; i++)
        folders += plan.sections[i].budget / 10 + 2;
    struct statvfs space;
    if (fstatvfs(plan.top, &space) != 0)
        Fail("cannot read the free inodes of %s: %s", argv[operand + 1], strerror(errno));
    if ((uint64_t)space.f_favail < files + folders + 1000)
        Fail("%s has %" PRIu64 " free inodes, fewer than the %" PRIu64 " files and up to %" PRIu64 " folders need", argv[operand + 1],
             (uint64_t)space.f_favail, files, folders);

    const double start = Seconds();
    pthread_t threads[64];
    for (uint64_t i = 0; i < jobs; i++)
        if (pthread_create(&threads[i], NULL, Worker, &plan) != 0)
            Fail("cannot start a thread");
    for (uint64_t i = 0; i < jobs; i++)
        pthread_join(threads[i], NULL);
    const double seconds = Seconds() - start;

    struct Tally total = {0, 1, 0, 0};
    for (size_t i = 0; i < plan.count; i++) {
        const struct Tally* made = &plan.sections[i].made;
        total.files += made->files;
        total.folders += made->folders;
        total.chinese += made->chinese;
        if (made->deepest > total.deepest)
            total.deepest = made->deepest;
    }
    printf("made %" PRIu64 " files in %" PRIu64 " folders (%zu sections, deepest level %d, %.1f %% Chinese names, one folder of %" PRIu64
           " files) on %s in %.2f s, %.2f s per million files\n",
           total.files, total.folders, plan.count, total.deepest, 100.0 * (double)total.chinese / (double)(total.files + total.folders - 1),
           plan.bigFiles, FileSystemName(plan.top), seconds, seconds * 1e6 / (double)total.files);
    free(plan.sections);
    close(plan.top);
    return total.files == files ? 0 : 1;
}
