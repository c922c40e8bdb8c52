/* The least any program that lists a tree must do, as a floor to hold the
 * conversions against: every folder read with getdents64, every entry's
 * type, size and time asked with statx, on min(8, cores) threads, and
 * nothing but counting. Links are counted, never followed.
 *
 *   floor-walk [--threads=N] FOLDER
 *
 * prints "files F folders D bytes B threads T" (FOLDER itself not among the
 * folders). A folder that cannot be opened is counted and skipped. */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { MaxThreads = 8, BufferBytes = 64 * 1024 };

/* A folder still to read, by its path. */
struct Pending {
    struct Pending* next;
    char path[];
};

/* What every thread adds to, and the folders still to read. */
static struct {
    pthread_mutex_t mutex;
    pthread_cond_t ready;
    struct Pending* stack;
    long busy; /* folders queued or being read: 0 ends the walk */
    uint64_t files, folders, bytes, unreadable;
} walk = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, NULL, 0, 0, 0, 0, 0};

static void Push(const char* parent, const char* name)
{
    const size_t parentLength = strlen(parent), nameLength = strlen(name);
    struct Pending* const pending = malloc(sizeof *pending + parentLength + nameLength + 2);
    if (!pending) {
        perror("floor-walk");
        exit(1);
    }
    memcpy(pending->path, parent, parentLength);
    pending->path[parentLength] = '/';
    memcpy(pending->path + parentLength + 1, name, nameLength + 1);
    pthread_mutex_lock(&walk.mutex);
    pending->next = walk.stack;
    walk.stack = pending;
    ++walk.busy;
    pthread_cond_signal(&walk.ready);
    pthread_mutex_unlock(&walk.mutex);
}

/* The next folder to read; NULL once none is left nor can come. */
static struct Pending* Pop(void)
{
    pthread_mutex_lock(&walk.mutex);
    while (!walk.stack && walk.busy > 0)
        pthread_cond_wait(&walk.ready, &walk.mutex);
    struct Pending* const next = walk.stack;
    if (next)
        walk.stack = next->next;
    pthread_mutex_unlock(&walk.mutex);
    return next;
}

static void Done(uint64_t files, uint64_t folders, uint64_t bytes, uint64_t unreadable)
{
    pthread_mutex_lock(&walk.mutex);
    walk.files += files;
    walk.folders += folders;
    walk.bytes += bytes;
    walk.unreadable += unreadable;
    if (--walk.busy == 0)
        pthread_cond_broadcast(&walk.ready);
    pthread_mutex_unlock(&walk.mutex);
}

static void ReadFolder(const char* path, char* buffer)
{
    uint64_t files = 0, folders = 0, bytes = 0;
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        Done(0, 0, 0, 1);
        return;
    }
    ssize_t length;
    while ((length = getdents64(fd, buffer, BufferBytes)) > 0) {
        for (ssize_t at = 0; at < length;) {
            const struct dirent64* const entry = (const struct dirent64*)(buffer + at);
            at += entry->d_reclen;
            const char* const name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            struct statx status;
            if (statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_SIZE | STATX_MTIME, &status) != 0)
                continue; /* vanished meanwhile */
            if (S_ISDIR(status.stx_mode)) {
                ++folders;
                Push(path, name);
            } else {
                ++files;
                bytes += status.stx_size;
            }
        }
    }
    close(fd);
    Done(files, folders, bytes, 0);
}

static void* Walker(void* unused)
{
    (void)unused;
    char* const buffer = malloc(BufferBytes);
    if (!buffer) {
        perror("floor-walk");
        exit(1);
    }
    struct Pending* next;
    while ((next = Pop())) {
        ReadFolder(next->path, buffer);
        free(next);
    }
    free(buffer);
    return NULL;
}

static int ThreadCount(int argc, char** argv)
{
    if (argc == 3 && strncmp(argv[1], "--threads=", 10) == 0)
        return atoi(argv[1] + 10);
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores < 1 ? 1 : cores > MaxThreads ? MaxThreads : (int)cores;
}

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 3 && strncmp(argv[1], "--threads=", 10) == 0)) {
        fprintf(stderr, "usage: floor-walk [--threads=N] FOLDER\n");
        return 2;
    }
    const int threads = ThreadCount(argc, argv);
    if (threads < 1 || threads > 256) {
        fprintf(stderr, "floor-walk: --threads takes 1 to 256\n");
        return 2;
    }
    const char* const top = argv[argc - 1];
    const int topFd = open(top, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (topFd < 0) {
        fprintf(stderr, "floor-walk: cannot read %s: %s\n", top, strerror(errno));
        return 1;
    }
    close(topFd);
    /* The top folder is read like any other, from the stack. */
    struct Pending* const first = malloc(sizeof *first + strlen(top) + 1);
    if (!first)
        return 1;
    strcpy(first->path, top);
    first->next = NULL;
    walk.stack = first;
    walk.busy = 1;
    pthread_t ids[256];
    for (int i = 0; i < threads; ++i)
        if (pthread_create(&ids[i], NULL, Walker, NULL) != 0) {
            fprintf(stderr, "floor-walk: cannot start a thread\n");
            return 1;
        }
    for (int i = 0; i < threads; ++i)
        pthread_join(ids[i], NULL);
    printf("files %" PRIu64 " folders %" PRIu64 " bytes %" PRIu64 " threads %d\n", walk.files, walk.folders, walk.bytes, threads);
    if (walk.unreadable > 0)
        fprintf(stderr, "floor-walk: %" PRIu64 " folders could not be read\n", walk.unreadable);
    return 0;
}
