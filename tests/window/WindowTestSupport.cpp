/*
 * Gives the window tests their fixture, a catcher for message boxes, and helpers for files, list
 * contents and runs under another user. A test goes through makeTemporaryFolder(), openWindowIn()
 * and showWindow(), then closeWindow() takes everything down in reverse. The helpers that write
 * files or change folders stop the program with qFatal, because a test on a half-made setup would
 * prove nothing.
 */
#include "WindowTestSupport.h"

#include "Form1.h"
#include "WindowStartup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>
#include <QtTest>

using namespace corvasel;

void PrepareWindowTestApplication()
{
    // Qt reads this attribute when the application object is created, so setting it later would
    // have no effect.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setApplicationName(QStringLiteral("Corvasel"));
}

// Needs the application object to exist, as the translations are installed on it. The local static
// makes that happen once however many test cases are built.
WindowTestCase::WindowTestCase()
{
    // Qt's own texts as the window program has them, once for the application.
    static const bool translated = InstallQtTranslations(*QCoreApplication::instance());
    Q_UNUSED(translated)
}
// Defined here because the unique_ptr members need the full types of QTemporaryDir and Form1 to
// delete them, and the header only declares those.
WindowTestCase::~WindowTestCase() = default;

bool WindowTestCase::makeTemporaryFolder()
{
    m_temp = std::make_unique<QTemporaryDir>();
    return m_temp->isValid();
}

void WindowTestCase::openWindowIn(const QString& folder)
{
    // Entered before the window is made, since Form1's constructor opens the process's working
    // folder.
    m_working = std::make_unique<WorkingFolder>(folder);
    m_window = std::make_unique<Form1>();
}

bool WindowTestCase::showWindow()
{
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

void WindowTestCase::closeWindow()
{
    // The window goes first, while its folder still exists. The process then returns to its
    // previous folder, so that it no longer stands in the one about to be deleted.
    m_window.reset();
    m_working.reset();
    // QTemporaryDir cannot remove names that are no UTF-8; std::filesystem can.
    if (m_temp) {
        std::error_code ignored;
        std::filesystem::remove_all(m_temp->path().toStdString(), ignored);
    }
    m_temp.reset();
}

MessageCatcher::MessageCatcher()
{
    // A modal box runs an event loop of its own inside exec(), and timers keep firing there.
    // Polling thus reaches a box although the code that opened it is still waiting.
    m_poll.setInterval(10);
    connect(&m_poll, &QTimer::timeout, this, &MessageCatcher::closeShownBox);
    m_poll.start();
}

void MessageCatcher::closeShownBox()
{
    // The cast gives null for no modal widget and for one that is not a message box. Either way
    // the next tick looks again.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    Caught caught;
    caught.title = box->windowTitle();
    caught.text = box->text();
    caught.detail = box->detailedText();
    caught.icon = box->icon();
    for (QAbstractButton* button : box->buttons())
        caught.buttons.append(button->text());
    m_messages.append(caught);
    // Clicked last, since this ends the box's exec() and its owner may then destroy it. The box
    // must have an Ok button.
    box->button(QMessageBox::Ok)->click();
}

WorkingFolder::WorkingFolder(const QString& path)
    : m_previous(QDir::currentPath())
{
    if (!QDir::setCurrent(path))
        qFatal("cannot enter %s", qPrintable(path));
}

WorkingFolder::~WorkingFolder() { QDir::setCurrent(m_previous); }

void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // WriteOnly empties a file that already exists. A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

void MakeFolder(const QString& path)
{
    // mkpath also makes missing parents and succeeds for a folder that exists, so "given/Inner"
    // makes both levels.
    if (!QDir().mkpath(path))
        qFatal("cannot make %s", qPrintable(path));
}

QStringList EntriesOf(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

namespace {

// Reads the model and not the drawn widget, so rows scrolled out of sight are included.
QStringList ShownRows(const QListView& list)
{
    QStringList rows;
    const QAbstractItemModel* model = list.model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append(model->index(row, 0).data().toString());
    return rows;
}

} // namespace

QStringList File1Names(Form1& window) { return ShownRows(*ControlOf<QListView>(window, "File1")); }

QStringList Dir1Labels(Form1& window) { return ShownRows(*ControlOf<QListView>(window, "Dir1")); }

QString RunAsUnprivilegedUser(const QString& functionAndRow)
{
    // The user needs a home of its own for Qt's caches, and runs Chromium
    // with its sandbox: that is refused to root only.
    QTemporaryDir home;
    // QTemporaryDir makes a folder only its owner may enter, and the child runs as somebody else,
    // so the rights are opened to others.
    if (!home.isValid()
        || !QFile::setPermissions(home.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther))
        return QStringLiteral("cannot make a home folder");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // This folder belongs to the user who started the tests, and the child could not use it.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const QString flags = environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    // Only this flag goes and the others stay: "--no-sandbox --disable-gpu" becomes
    // "--disable-gpu".
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QString(flags).remove(QStringLiteral("--no-sandbox")).trimmed());

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("/usr/bin/setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"), QStringLiteral("--"),
                 QCoreApplication::applicationFilePath(), functionAndRow});
    // Waits up to 300000 ms, five minutes. The result is also false when setpriv could not be
    // started, and errorString() tells the two apart.
    if (!child.waitForFinished(300000))
        return QStringLiteral("did not finish: ") + child.errorString();
    // A crash and a nonzero exit code, which is how Qt Test reports failed tests, both count.
    // Channels are merged, so the text returned holds standard error as well.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QStringLiteral("failed as nobody:\n") + QString::fromLocal8Bit(child.readAll());
    return {};
}
