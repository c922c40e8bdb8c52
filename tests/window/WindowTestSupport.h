#pragma once

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class QTemporaryDir;

namespace corvasel {
class Form1;
} // namespace corvasel

// Sets up what every window test needs before its QApplication exists.
void PrepareWindowTestApplication();

// Closes every message box the window shows and remembers what it said.
class MessageCatcher : public QObject {
    Q_OBJECT

public:
    struct Caught {
        QString title;
        QString text;
        QString detail;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
    };

    MessageCatcher();
    const QList<Caught>& messages() const { return m_messages; }

private:
    void closeShownBox();

    QTimer m_poll;
    QList<Caught> m_messages;
};

// The process's working folder, changed for the lifetime of the scope.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& path);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    QString m_previous;
};

// What each Form1 test runs with: a temporary folder, the working folder and
// the window, taken down window first after the test.
class WindowTestCase : public QObject {
    Q_OBJECT

public:
    WindowTestCase();
    ~WindowTestCase() override;
    static void initMain() { PrepareWindowTestApplication(); }

protected:
    // A fresh temporary folder; false when none can be made.
    bool makeTemporaryFolder();
    // Makes folder the process's working folder and creates the window there.
    void openWindowIn(const QString& folder);
    // Shows the window; false when it never gets on screen.
    bool showWindow();
    void closeWindow();

    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<WorkingFolder> m_working;
    std::unique_ptr<corvasel::Form1> m_window;
};

void WriteFile(const QString& path, const QByteArray& content = QByteArray("x"));
void MakeFolder(const QString& path);
// Names in the folder, sorted, without "." and "..", hidden ones included.
QStringList EntriesOf(const QString& folder);

// A control of the window by its name; the test fails when it is missing.
template<typename T> T* ControlOf(QWidget& window, const char* name)
{
    T* control = window.findChild<T*>(QLatin1String(name));
    if (!control)
        qFatal("no control %s", name);
    return control;
}

// Runs one test function (and row, "function:row") of this test program again
// as the unprivileged user "nobody", for cases that permission bits decide,
// which do not stop root. Gives what went wrong, empty when the row passed.
QString RunAsUnprivilegedUser(const QString& functionAndRow);

// The names File1 shows, and the labels Dir1 shows, in order.
QStringList File1Names(corvasel::Form1& window);
QStringList Dir1Labels(corvasel::Form1& window);
