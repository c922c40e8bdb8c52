/*
 * Turns the command line into one action and that action's result into the exit status. main()
 * parses the arguments and branches once: to the window, to the help or version text, to a
 * conversion, or to the report of a wrong command line. Each branch returns its status to main()
 * instead of exiting by itself. Problems are told on standard error, which leaves standard output
 * to the text that was asked for.
 */
#include "CommandLine.h"
#include "ConvertCommand.h"
#include "ExitStatus.h"
#include "OperandCheck.h"
#include "WindowLauncher.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifndef CORVASEL_VERSION
#error "CORVASEL_VERSION must come from the build"
#endif

namespace {

using corvasel::WindowLauncher;

// Takes one string per line of the message, adds the hint about the help, and returns the status,
// so that a caller can report and leave in one statement.
int PrintUsageError(const std::vector<std::string>& problem)
{
    for (const std::string& line : problem)
        std::fprintf(stderr, "corvasel: %s\n", line.c_str());
    std::fputs(corvasel::HelpHint(), stderr);
    return corvasel::ExitWrongUsage;
}

// Mistakes in the operands are usage errors, found before anything is written.
int Convert(const corvasel::CommandLine& line)
{
    const std::vector<std::string> problem = corvasel::OperandCheck(line.request(), line.nameOperand()).problems();
    if (!problem.empty())
        return PrintUsageError(problem);
    return corvasel::ConvertCommand(line.request()).run();
}

// --help and --version fail, as coreutils do, when their text cannot be
// written (a full disk, a closed pipe), instead of ending as if it had been.
int PrintToStandardOutput(const std::string& text)
{
    // fputs may only fill stdio's buffer; the flush brings a write error out while the status can
    // still be chosen. It is skipped when fputs fails, so errno is still that of the failed call.
    if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "corvasel: write error: %s\n", std::strerror(errno));
        return corvasel::ExitFailure;
    }
    return corvasel::ExitSuccess;
}

// Checks from the user's mistake to the state of the machine: a bad folder is wrong usage, while a
// missing window or display is a failure. Without a folder, absolute stays empty and the window
// opens at none.
int OpenWindow(const std::string& folder)
{
    std::string absolute;
    if (!folder.empty()) {
        const std::string problem = WindowLauncher::FolderProblem(folder);
        if (!problem.empty()) {
            const std::string line = corvasel::WindowFolderProblem(folder, problem);
            std::fprintf(stderr, "corvasel: %s\n", line.c_str());
            return corvasel::ExitWrongUsage;
        }
        // Absolute, so that a folder named like one of Qt's options (-style)
        // reaches the window as a folder.
        std::error_code error;
        // In /home/ann, "-style" becomes "/home/ann/-style". This overload reports through error
        // instead of throwing, so the path counts only once error has been tested.
        absolute = std::filesystem::absolute(folder, error).lexically_normal().string();
        if (error) {
            std::fprintf(stderr, "corvasel: %s: %s\n", folder.c_str(), error.message().c_str());
            return corvasel::ExitFailure;
        }
    }
    // Comes before the installation check, so that a build without the window does not advise
    // installing a package.
    if (!WindowLauncher::IsBuilt()) {
        std::fputs("corvasel: this corvasel was built without its window; use 'corvasel convert FOLDER NAME'\n", stderr);
        return corvasel::ExitFailure;
    }
    if (!WindowLauncher::IsInstalled()) {
        std::fputs("corvasel: the window is not installed ('sudo apt-get install corvasel-window' installs it); "
                   "'corvasel convert FOLDER NAME' writes a page without it\n",
                   stderr);
        return corvasel::ExitFailure;
    }
    if (!WindowLauncher::HasDisplay()) {
        std::fputs("corvasel: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                   "'corvasel convert FOLDER NAME' writes a page without one\n",
                   stderr);
        return corvasel::ExitFailure;
    }
    return WindowLauncher::Launch(absolute);
}

} // namespace

int main(int argc, char* argv[])
{
    // Leaves out the program's own name, so the first element is the first word after it.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const corvasel::CommandLine line = corvasel::CommandLine::Parse(arguments);
    switch (line.action()) {
    case corvasel::CommandLine::Action::OpenWindow: return OpenWindow(line.windowFolder());
    case corvasel::CommandLine::Action::Help: return PrintToStandardOutput(corvasel::HelpText());
    // The literals are joined by the compiler, so the build must define CORVASEL_VERSION as a
    // quoted string.
    case corvasel::CommandLine::Action::Version: return PrintToStandardOutput("corvasel " CORVASEL_VERSION "\n");
    case corvasel::CommandLine::Action::Convert: return Convert(line);
    // Leaves the switch for the usage error below, so that this case returns a status too.
    case corvasel::CommandLine::Action::Wrong: break;
    }
    return PrintUsageError({line.problem()});
}
