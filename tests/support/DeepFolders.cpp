/*
 * Builds a chain of nested folders by keeping a descriptor of the deepest one so far and creating
 * the next by its short name relative to that. Only the starting folder is opened by its whole
 * path, so the length of the finished path never reaches a system call. A failing call ends in an
 * exception with the errno text.
 */
#include "DeepFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace corvasel::test {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

} // namespace

std::string MakeDeepFolders(const std::string& folder, std::size_t length, const std::vector<std::string>& files)
{
    int current = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0)
        Fail("cannot open " + folder);
    std::string path = folder;
    // Each level adds 101 bytes, a slash and a 100-byte name: from 20 bytes with length 200 the
    // path grows to 121 and then 222, two levels. A starting path already long enough gets no
    // level, and the files go straight into it.
    for (int level = 1; path.size() < length; ++level) {
        // 100 bytes a level: "level-1-" and padding.
        std::string name = "level-" + std::to_string(level) + "-";
        name.resize(100, 'x');
        if (::mkdirat(current, name.c_str(), 0755) != 0)
            Fail("cannot make " + name);
        const int next = ::openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(current);
        if (next < 0)
            Fail("cannot open " + name);
        current = next;
        path += "/" + name;
    }
    for (const std::string& file : files) {
        const int fd = ::openat(current, file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            Fail("cannot make " + file);
        ::close(fd);
    }
    ::close(current);
    return path;
}

} // namespace corvasel::test
