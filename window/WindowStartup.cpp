/*
 * Prepares the environment and logging rules before the application object exists, tells whether a
 * display is named, and afterwards installs Qt's own translations.
 */
#include "WindowStartup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QString>
#include <QTranslator>

#include <unistd.h>

namespace corvasel {

namespace {

const QString QtTranslationsName = QStringLiteral("qtbase_zh_TW");

// A variable set to an empty string counts as not set.
bool IsSet(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

} // namespace

void AllowPreviewAsRoot()
{
    // The effective user decides, so a start through sudo counts as root.
    if (::geteuid() != 0)
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Flags the user already set are kept; trimmed() removes the leading space when there were
    // none.
    if (!flags.contains("--no-sandbox"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
}

void QuietInformationalLogging()
{
    // Rules set here come before QT_LOGGING_RULES, which therefore wins.
    // "js" carries the preview's console messages.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.*.info=false\njs.info=false"));
}

bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"); }

QString QtTranslationsFile() { return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QtTranslationsName + QStringLiteral(".qm")); }

bool InstallQtTranslations(QCoreApplication& application)
{
    // installTranslator() does not take ownership, so the application is the parent and keeps the
    // translator alive.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QtTranslationsName, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace corvasel
