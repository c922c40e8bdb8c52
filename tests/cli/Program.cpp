#include "Program.h"

#include "support/TempTree.h"

#include <cerrno>
#include <cstdlib>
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
    if (::chdir(folder.c_str()) != 0)
        ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

void Redirect(int fd, const std::string& path, int flags)
{
    const int file = ::open(path.c_str(), flags, 0600);
    if (file < 0)
        ::_exit(125);
    ::dup2(file, fd);
    ::close(file);
}

void CollectStatus(pid_t child, ProgramResult& result)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
}

} // namespace

// The test's environment without any display, and the variables given.
std::vector<std::string> Program::childEnvironment() const
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (!IsDisplayVariable(variable))
            variables.push_back(variable);
    }
    variables.insert(variables.end(), m_environment.begin(), m_environment.end());
    return variables;
}

std::vector<std::string> Program::commandLine(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> line{m_path};
    line.insert(line.end(), arguments.begin(), arguments.end());
    return line;
}

ProgramResult Program::run(const std::vector<std::string>& arguments, const std::string& workingFolder) const
{
    TempTree streams;
    const std::string outPath = streams.path("out");
    const std::string errPath = streams.path("err");
    std::vector<std::string> line = commandLine(arguments);
    std::vector<std::string> environment = childEnvironment();
    std::vector<char*> argv = Pointers(line);
    std::vector<char*> envp = Pointers(environment);

    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        Redirect(STDIN_FILENO, "/dev/null", O_RDONLY);
        if (m_standardOutput.empty())
            Redirect(STDOUT_FILENO, outPath, O_WRONLY | O_CREAT | O_TRUNC);
        else
            Redirect(STDOUT_FILENO, m_standardOutput, O_WRONLY);
        Redirect(STDERR_FILENO, errPath, O_WRONLY | O_CREAT | O_TRUNC);
        ExecInChild(workingFolder, argv, envp);
    }
    ProgramResult result;
    CollectStatus(child, result);
    if (m_standardOutput.empty())
        result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

ProgramResult Program::runInTerminal(const std::vector<std::string>& arguments, const std::string& workingFolder, int columns) const
{
    TempTree streams;
    const std::string outPath = streams.path("out");
    std::vector<std::string> line = commandLine(arguments);
    std::vector<std::string> environment = childEnvironment();
    std::vector<char*> argv = Pointers(line);
    std::vector<char*> envp = Pointers(environment);

    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    int terminal = -1;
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

} // namespace corvasel::test
