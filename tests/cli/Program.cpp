/*
 * Runs a program as a child process and gathers its exit status, standard output and standard
 * error. start() prepares the argument and environment arrays, forks, redirects the streams and
 * hands the child to a RunningProgram, which keeps the stream folder and collects the process
 * once. finish() polls that child up to a limit and then reads the files back; run() is the two in
 * sequence. runInTerminal() goes its own way: the parent drains a pseudo-terminal first and waits
 * afterwards. A child that fails before its exec ends with status 125, 126 or 127.
 */
#include "Program.h"

#include "support/TempTree.h"

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvasel::test {

namespace {

bool IsDisplayVariable(const std::string& variable)
{
    return variable.starts_with("DISPLAY=") || variable.starts_with("WAYLAND_DISPLAY=") || variable.starts_with("QT_QPA_PLATFORM=");
}

// The test's environment without any display, with the given variables
// added or replacing their namesakes.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& added)
{
    // The prefix compared includes the '=': for an added "LANG=C" it is "LANG=", so an inherited
    // "LANG=de" is dropped and "LANGUAGE=de" stays. Entries must hold a '=', since an empty prefix
    // would match each variable.
    const auto replaced = [&added](const std::string& variable) {
        for (const std::string& entry : added)
            if (variable.starts_with(entry.substr(0, entry.find('=') + 1)))
                return true;
        return false;
    };
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (IsDisplayVariable(variable) || replaced(variable))
            continue;
        variables.push_back(variable);
    }
    variables.insert(variables.end(), added.begin(), added.end());
    return variables;
}

// The array points into the strings themselves, so texts must outlive it and stay unchanged;
// execve finds the end by the null pointer.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void ExecInChild(const std::string& folder, std::vector<char*>& argv, std::vector<char*>& envp)
{
    // execve does not search PATH and runs after this change of folder, so a relative argv[0] is
    // looked up from the working folder.
    if (::chdir(folder.c_str()) != 0)
        ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

void Redirect(int fd, const std::string& path, int flags)
{
    // The mode counts only with O_CREAT. The folder has not changed yet, so a relative path is
    // resolved from the test's own folder.
    const int file = ::open(path.c_str(), flags, 0600);
    if (file < 0)
        ::_exit(125);
    ::dup2(file, fd);
    ::close(file);
}

void ReadStatus(int status, ProgramResult& result)
{
    // The half that does not apply keeps its default: exit status 3 gives exitCode 3 and signal 0,
    // an end by SIGKILL gives exitCode -1 and signal 9.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
}

void CollectStatus(pid_t child, ProgramResult& result)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");
    }
    ReadStatus(status, result);
}

} // namespace

std::vector<std::string> Program::commandLine(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> line{m_path};
    line.insert(line.end(), arguments.begin(), arguments.end());
    return line;
}

std::vector<std::string> Program::commandLine(const std::vector<std::string>& arguments, const Launch& launch) const
{
    // The wrapper's first word becomes argv[0], the file execve runs; with an empty wrapper that
    // is the program itself.
    std::vector<std::string> line = launch.wrapper;
    const std::vector<std::string> program = commandLine(arguments);
    line.insert(line.end(), program.begin(), program.end());
    return line;
}

ProgramResult Program::run(const std::vector<std::string>& arguments, const std::string& workingFolder, const Launch& launch) const
{
    return start(arguments, workingFolder, launch).finish();
}

RunningProgram Program::start(const std::vector<std::string>& arguments, const std::string& workingFolder, const Launch& launch) const
{
    auto streams = std::make_unique<TempTree>();
    const std::string outPath = streams->path("out");
    const std::string errPath = streams->path("err");
    // The arrays are built before the fork, because the child of a process with threads may find
    // the heap locked for good.
    std::vector<std::string> line = commandLine(arguments, launch);
    std::vector<std::string> added = m_environment;
    added.insert(added.end(), launch.environment.begin(), launch.environment.end());
    std::vector<std::string> environment = ChildEnvironment(added);
    std::vector<char*> argv = Pointers(line);
    std::vector<char*> envp = Pointers(environment);

    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        Redirect(STDIN_FILENO, "/dev/null", O_RDONLY);
        // A path set by setStandardOutput() is opened without O_CREAT, so it must exist already,
        // as /dev/full does.
        if (m_standardOutput.empty())
            Redirect(STDOUT_FILENO, outPath, O_WRONLY | O_CREAT | O_TRUNC);
        else
            Redirect(STDOUT_FILENO, m_standardOutput, O_WRONLY);
        Redirect(STDERR_FILENO, errPath, O_WRONLY | O_CREAT | O_TRUNC);
        ExecInChild(workingFolder, argv, envp);
    }
    return RunningProgram(child, std::move(streams));
}

RunningProgram::RunningProgram(pid_t pid, std::unique_ptr<TempTree> streams)
    : m_pid(pid)
    , m_streams(std::move(streams))
{
}

RunningProgram::RunningProgram(RunningProgram&& other) noexcept
    : m_pid(other.m_pid)
    , m_status(other.m_status)
    , m_collected(other.m_collected)
    , m_streams(std::move(other.m_streams))
{
    // The child now belongs to the new object; without this the source's destructor would kill it.
    other.m_collected = true;
}

RunningProgram::~RunningProgram()
{
    if (!m_collected) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &m_status, 0);
    }
}

std::string RunningProgram::errorSoFar() const { return ReadFile(m_streams->path("err")); }

bool RunningProgram::ended()
{
    // WNOHANG makes waitpid return 0 while the child runs. Once the child is collected its pid may
    // go to another process, so m_collected bars further waits and kills.
    if (!m_collected && ::waitpid(m_pid, &m_status, WNOHANG) == m_pid)
        m_collected = true;
    return m_collected;
}

ProgramResult RunningProgram::finish(std::chrono::seconds limit)
{
    ProgramResult result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_pid, SIGKILL);
            result.killed = true;
            if (::waitpid(m_pid, &m_status, 0) == m_pid)
                m_collected = true;
            break;
        }
        ::usleep(2000);
    }
    // A child killed at the limit keeps exitCode -1 and signal 0; killed alone tells of it.
    if (!result.killed)
        ReadStatus(m_status, result);
    result.out = ReadFile(m_streams->path("out"));
    result.err = ReadFile(m_streams->path("err"));
    return result;
}

ProgramResult Program::run(const std::vector<std::string>& arguments, const std::string& workingFolder) const
{
    return run(arguments, workingFolder, Launch{});
}

ProgramResult Program::runInTerminal(const std::vector<std::string>& arguments, const std::string& workingFolder, int columns) const
{
    TempTree streams;
    const std::string outPath = streams.path("out");
    std::vector<std::string> line = commandLine(arguments);
    std::vector<std::string> environment = ChildEnvironment(m_environment);
    std::vector<char*> argv = Pointers(line);
    std::vector<char*> envp = Pointers(environment);

    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    int terminal = -1;
    // forkpty puts the child's three standard streams on the terminal; the redirections below take
    // two away and leave standard error there.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
    if (child < 0)
        throw std::runtime_error(std::string("forkpty failed: ") + std::strerror(errno));
    if (child == 0) {
        Redirect(STDIN_FILENO, "/dev/null", O_RDONLY);
        Redirect(STDOUT_FILENO, outPath, O_WRONLY | O_CREAT | O_TRUNC);
        ExecInChild(workingFolder, argv, envp);
    }

    // Read until the child's side closes (EIO on Linux), so that nothing it
    // wrote is lost.
    ProgramResult result;
    char buffer[4096];
    for (;;) {
        // Reading comes before the wait: a child that has filled the terminal's buffer blocks
        // until it is read, so waiting first could hang both.
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n > 0) {
            result.err.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(terminal);
    CollectStatus(child, result);
    result.out = ReadFile(outPath);
    return result;
}

std::string AsanOptionsBesideAShim()
{
    const char* inherited = std::getenv("ASAN_OPTIONS");
    // A later option overrides an earlier one, so this one goes last: "detect_leaks=0" becomes
    // "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0".
    return std::string("ASAN_OPTIONS=") + (inherited ? std::string(inherited) + ":" : "") + "verify_asan_link_order=0";
}

} // namespace corvasel::test
