#pragma once

#include <string>

namespace corvasel {

// Starts the window program, which lives in a program of its own so that
// the command line never loads Qt. It is found from this program's own file
// only: installed, at the path from bin/ to libexec/corvasel/ fixed when the
// build was configured; in the build folder, beside it. Never through PATH
// or the current folder.
class WindowLauncher {
public:
    // Why the window cannot open at folder; empty when it can.
    static std::string FolderProblem(const std::string& folder);

    // False where the build left the window out (no Qt).
    static bool IsBuilt();

    // Whether the window program that belongs to this program is there: a
    // package may install the command line without it. True where this
    // program's own file cannot be told (Launch then says why).
    static bool IsInstalled();

    // A display the window can use: DISPLAY, WAYLAND_DISPLAY, or a Qt
    // platform chosen in QT_QPA_PLATFORM.
    static bool HasDisplay();

    // This program's own file, links resolved; empty when it cannot be told.
    static std::string OwnProgramFile();

    // The window program that belongs to the program file ownProgram.
    static std::string WindowProgramFile(const std::string& ownProgram);

    // Replaces this process with the window, at folder when it is not empty.
    // Returns only when that fails, with the exit status, having said why on
    // standard error.
    static int Launch(const std::string& folder);
};

} // namespace corvasel
