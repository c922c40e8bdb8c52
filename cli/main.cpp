#include "CommandLine.h"
#include "ConvertCommand.h"
#include "ExitStatus.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef CORVASEL_VERSION
#error "CORVASEL_VERSION must come from the build"
#endif

namespace {

// The window lives in its own program beside this one, so that the command
// line never loads Qt or WebEngine.
std::string WindowProgramPath()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return "corvasel-window";
    std::string path(self, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + "corvasel-window";
}

int OpenWindow(char* argv[])
{
    const std::string window = WindowProgramPath();
    execv(window.c_str(), argv);
    std::fprintf(stderr, "corvasel: cannot start %s: %s\n", window.c_str(), std::strerror(errno));
    return corvasel::ExitFailure;
}

int PrintUsageError(const std::string& problem)
{
    std::fprintf(stderr, "corvasel: %s\n%s", problem.c_str(), corvasel::UsageText());
    return corvasel::ExitWrongUsage;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const corvasel::CommandLine line = corvasel::CommandLine::Parse(arguments);
    switch (line.action()) {
    case corvasel::CommandLine::Action::OpenWindow: return OpenWindow(argv);
    case corvasel::CommandLine::Action::Help: std::fputs(corvasel::UsageText(), stdout); return corvasel::ExitSuccess;
    case corvasel::CommandLine::Action::Version: std::puts("corvasel " CORVASEL_VERSION); return corvasel::ExitSuccess;
    case corvasel::CommandLine::Action::Convert: return corvasel::ConvertCommand(line.request()).run();
    case corvasel::CommandLine::Action::Wrong: break;
    }
    return PrintUsageError(line.problem());
}
