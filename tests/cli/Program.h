#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace corvasel::test {

class TempTree;

// What a finished child process left behind.
struct ProgramResult {
    int exitCode = -1; // -1 when it ended by a signal
    int signal = 0;
    std::string out;     // standard output
    std::string err;     // standard error (in a terminal: what the terminal received)
    bool killed = false; // it outlived its limit and was killed
};

// How a child is started besides its arguments.
struct Launch {
    std::vector<std::string> wrapper;     // commands it runs under (setpriv, unshare), absolute paths
    std::vector<std::string> environment; // NAME=VALUE, added or replacing
};

// "ASAN_OPTIONS=…" for a child that preloads a shim: AddressSanitizer wants
// to come first among the libraries, and the shim needs nothing of it.
std::string AsanOptionsBesideAShim();

// A child started in the background; killed if it is dropped still running.
class RunningProgram {
public:
    RunningProgram(pid_t pid, std::unique_ptr<TempTree> streams);
    ~RunningProgram();
    RunningProgram(RunningProgram&&) noexcept;
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t pid() const { return m_pid; }
    // What it has written to standard error so far.
    std::string errorSoFar() const;
    // Whether it has ended; collects it when it has.
    bool ended();
    // Waits until it ends. One that outlives the limit (a hang, not a slow
    // run) is killed, with killed set.
    ProgramResult finish(std::chrono::seconds limit = std::chrono::seconds(120));

private:
    pid_t m_pid;
    int m_status = 0;
    bool m_collected = false;
    std::unique_ptr<TempTree> m_streams;
};

// Runs a program as a child process in a working folder, with no standard
// input and without DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM, so that
// nothing can reach a display.
class Program {
public:
    explicit Program(std::string path)
        : m_path(std::move(path))
    {
    }

    // An environment variable for the child, "NAME=value".
    void setEnvironment(const std::string& variable) { m_environment.push_back(variable); }
    // Where run() sends standard output instead of a file it reads back.
    void setStandardOutput(const std::string& path) { m_standardOutput = path; }

    // Standard output and error go to files.
    ProgramResult run(const std::vector<std::string>& arguments, const std::string& workingFolder) const;
    ProgramResult run(const std::vector<std::string>& arguments, const std::string& workingFolder, const Launch& launch) const;
    RunningProgram start(const std::vector<std::string>& arguments, const std::string& workingFolder, const Launch& launch) const;

    // Standard error is a pseudo-terminal of the given width; standard output
    // still goes to a file, so the two stay apart.
    ProgramResult runInTerminal(const std::vector<std::string>& arguments, const std::string& workingFolder, int columns) const;

private:
    std::vector<std::string> commandLine(const std::vector<std::string>& arguments) const;
    std::vector<std::string> commandLine(const std::vector<std::string>& arguments, const Launch& launch) const;

    std::string m_path;
    std::vector<std::string> m_environment;
    std::string m_standardOutput;
};

} // namespace corvasel::test
