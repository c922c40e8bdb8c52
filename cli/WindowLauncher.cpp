/*
 * Finds the window program from the place of this program's own file and replaces the process with
 * it. The own path comes from the /proc link or, failing that, from the path the program was
 * started with; WindowProgramFile derives the window's path from it, and Launch hands that to
 * execv, so Launch returns only on failure. The checks for build, installation, display and folder
 * are for the caller to ask first: Launch makes none of them.
 */
#include "WindowLauncher.h"

#include "ExitStatus.h"
#include "TerminalText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef CORVASEL_WINDOW_FROM_BINDIR
#error "CORVASEL_WINDOW_FROM_BINDIR must come from the build"
#endif
#ifndef CORVASEL_HAS_WINDOW
#error "CORVASEL_HAS_WINDOW must come from the build"
#endif

namespace corvasel {

namespace {

// A variable that is set but empty counts as not set.
bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

std::string Quoted(const std::string& path) { return "'" + PrintableText(path) + "'"; }

std::string ReadOwnLink()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0)
            return {};
        // readlink cuts a long path without an error and adds no terminator. A length equal to the
        // buffer's size may therefore be a cut path, and the call is repeated with twice the room:
        // 4096, then 8192.
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

// The path execve was given, resolved against the current folder, which is
// still the one the program started in.
std::string ResolveStartedPath()
{
    const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    if (!started || !*started)
        return {};
    // Given a null buffer, realpath allocates the result with malloc, so it must be released with
    // free, not delete.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(started, nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

bool IsProgramFile(const std::string& path)
{
    // Follows links and does not look at the execute permission; a file that may not be run shows
    // up only when execv fails.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

std::string WindowLauncher::FolderProblem(const std::string& folder)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return "no such folder: " + Quoted(folder);
        // Unlike the check for convert's operands, this one also reports other causes, such as a
        // missing permission on the way.
        return "cannot open folder " + Quoted(folder) + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode))
        return "not a folder: " + Quoted(folder);
    return {};
}

bool WindowLauncher::IsBuilt() { return CORVASEL_HAS_WINDOW != 0; }

bool WindowLauncher::IsInstalled()
{
    const std::string own = OwnProgramFile();
    // An unknown own path counts as installed, so that Launch gets to report the actual cause.
    return own.empty() || IsProgramFile(WindowProgramFile(own));
}

// Looks only at the environment and connects to nothing. QT_QPA_PLATFORM counts too, since it can
// choose a Qt platform that needs neither display server.
bool WindowLauncher::HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"); }

std::string WindowLauncher::OwnProgramFile()
{
    const std::string linked = ReadOwnLink();
    return linked.empty() ? ResolveStartedPath() : linked;
}

std::string WindowLauncher::WindowProgramFile(const std::string& ownProgram)
{
    const std::filesystem::path folder = std::filesystem::path(ownProgram).parent_path();
    std::string installed = (folder / CORVASEL_WINDOW_FROM_BINDIR).lexically_normal().string();
    std::string beside = (folder / "corvasel-window").string();
    // The installed place wins when both files exist. When neither does, the installed path is
    // still returned, so that the message about the failed start names it.
    if (!IsProgramFile(installed) && IsProgramFile(beside))
        return beside;
    return installed;
}

int WindowLauncher::Launch(const std::string& folder)
{
    const std::string own = OwnProgramFile();
    if (own.empty()) {
        std::fputs("corvasel: cannot find its own program file, so cannot find the window program beside it\n", stderr);
        return ExitFailure;
    }
    const std::string window = WindowProgramFile(own);
    // The array only points into window and folder, which must stay unchanged until execv. An
    // empty folder is left out altogether, not passed as an empty argument, and the closing null
    // marks the end of the list.
    std::vector<char*> arguments{const_cast<char*>(window.c_str())};
    if (!folder.empty())
        arguments.push_back(const_cast<char*>(folder.c_str()));
    arguments.push_back(nullptr);
    ::execv(window.c_str(), arguments.data());
    std::fprintf(stderr, "corvasel: cannot start %s: %s\n", PrintableText(window).c_str(), std::strerror(errno));
    return ExitFailure;
}

} // namespace corvasel
