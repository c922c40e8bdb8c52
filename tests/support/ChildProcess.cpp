/*
 * Forks the test process, runs a function in the child and brings its string back through a pipe.
 * BecomeOrdinaryUser belongs inside such a function, because giving up root cannot be undone in
 * the process that does it.
 */
#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

namespace corvasel::test {

namespace {

constexpr uid_t Nobody = 65534;

} // namespace

std::string InChild(const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const std::string result = body();
        if (::write(fds[1], result.data(), result.size()) < 0)
            ::_exit(3);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[4096];
    // Read to the end before waitpid: a child with more text than the pipe holds would otherwise
    // block in write while the parent waits for it.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "child failed";
}

// The group is changed first, since after setuid the process no longer has the right to change it.
bool BecomeOrdinaryUser() { return ::geteuid() != 0 || (::setgid(Nobody) == 0 && ::setuid(Nobody) == 0); }

} // namespace corvasel::test
