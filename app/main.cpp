#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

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

} // namespace

int main(int argc, char* argv[])
{
    (void)argc;
    const std::string window = WindowProgramPath();
    execv(window.c_str(), argv);
    std::fprintf(stderr, "corvasel: cannot start %s: %s\n", window.c_str(), std::strerror(errno));
    return 1;
}
