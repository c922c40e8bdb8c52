#include "Form1.h"

#include <QApplication>
#include <QByteArray>

#include <unistd.h>

namespace {

// Chromium refuses to run as root inside its sandbox.
void AllowPreviewAsRoot()
{
    if (::geteuid() != 0)
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--no-sandbox"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
}

} // namespace

int main(int argc, char* argv[])
{
    AllowPreviewAsRoot();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvasel"));

    Form1 window;
    window.show();
    return QApplication::exec();
}
