#pragma once

#include <string>
#include <vector>

namespace corvasel::test {

// What a finished child process left behind.
struct ProgramResult {
    int exitCode = -1; // -1 when it ended by a signal
    int signal = 0;
    std::string out; // standard output
    std::string err; // standard error (in a terminal: what the terminal received)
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

    // Standard error is a pseudo-terminal of the given width; standard output
    // still goes to a file, so the two stay apart.
    ProgramResult runInTerminal(const std::vector<std::string>& arguments, const std::string& workingFolder, int columns) const;

private:
    std::vector<std::string> commandLine(const std::vector<std::string>& arguments) const;
    std::vector<std::string> childEnvironment() const;

    std::string m_path;
    std::vector<std::string> m_environment;
    std::string m_standardOutput;
};

} // namespace corvasel::test
