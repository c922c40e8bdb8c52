#include "Form1.h"
#include "WindowStartup.h"

#include <QApplication>

#include <cstdio>

using namespace corvasel;

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitWrongUsage = 2;

} // namespace

// corvasel-window [FOLDER]: started by corvasel, which checks FOLDER first.
int main(int argc, char* argv[])
{
    if (!HasDisplay()) {
        std::fputs("corvasel: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                   "'corvasel convert FOLDER NAME' writes a page without one\n",
                   stderr);
        return ExitFailure;
    }
    AllowPreviewAsRoot();
    QuietInformationalLogging();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvasel"));
    QGuiApplication::setDesktopFileName(QStringLiteral(CORVASEL_APP_ID));
    InstallQtTranslations(application);

    // Qt has taken its own options (-platform, -style …) out of argv by now;
    // the folder is taken as the bytes it was given.
    if (argc > 2) {
        std::fprintf(stderr, "corvasel-window: unexpected argument '%s'\n", argv[2]);
        return ExitWrongUsage;
    }

    Form1 window;
    if (argc == 2 && !window.openFolder(argv[1])) {
        std::fprintf(stderr, "corvasel: cannot open folder '%s'\n", argv[1]);
        return ExitWrongUsage;
    }
    window.show();
    return QApplication::exec();
}
