// Browsing in Form1: opening and highlighting folders, the pattern box and
// the attribute boxes filtering File1, and the drive list.
#include "DriveList.h"
#include "Form1.h"
#include "FolderListModel.h"
#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace corvasel;

// Qt Test calls the private slots in declaration order, with init before and cleanup after each
// test and each data row, so no test meets a folder or window that another has changed. The tests
// drive the controls and then compare two sides: what the lists show and what the host's folder
// and file views hold.
class Form1BrowsingTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsInTheWorkingFolder();
    void doubleClickOpensAFolder();
    void enterOpensTheHighlightedFolder();
    void clickOnlyHighlights();
    void patternRefiltersOnEveryKeystroke();
    // Qt Test pairs this slot with the test below by its _data suffix and runs that test once for
    // each row added here.
    void attributeBoxesDriveTheirSwitches_data();
    void attributeBoxesDriveTheirSwitches();
    void driveChangeMovesTheFolderView();
    void unreadableDriveBringsDeviceError();

private:
    // One level below the temporary folder, so the open folder's parent is known by path and a
    // missing sibling can be named.
    QString top() const { return m_temp->path() + "/top"; }
    QListView* dir1() const { return ControlOf<QListView>(*m_window, "Dir1"); }
    // Ancestors come first in the list, so the last match is the right one when a folder higher up
    // has the same name. Gives −1 when no row carries the label.
    int rowOf(const QString& label) const { return static_cast<int>(Dir1Labels(*m_window).lastIndexOf(label)); }
    // visualRect answers in the viewport's coordinates, which is why the clicks go to viewport()
    // and not to the list itself.
    QPoint rowCentre(int row) const { return dir1()->visualRect(dir1()->model()->index(row, 0)).center(); }
    // A person's double click: the first press and release, then the second press.
    void doubleClickRow(int row) const
    {
        // The centre is worked out anew for each event, as the first click may scroll the list.
        QTest::mouseClick(dir1()->viewport(), Qt::LeftButton, {}, rowCentre(row));
        QTest::mouseDClick(dir1()->viewport(), Qt::LeftButton, {}, rowCentre(row));
    }
};

// The tree must be complete before the window opens on it, as the views read the folder then. It
// holds one file for each reason to be left out (hidden, read-only, a pipe) beside three ordinary
// ones. A QVERIFY that fails here keeps the test from running.
void Form1BrowsingTest::init()
{
    QVERIFY(makeTemporaryFolder());
    MakeFolder(top() + "/Sub/Deeper");
    MakeFolder(top() + "/Other");
    WriteFile(top() + "/a.txt");
    WriteFile(top() + "/B.TXT");
    WriteFile(top() + "/notes.md");
    WriteFile(top() + "/.hidden.txt");
    WriteFile(top() + "/readonly.txt");
    QVERIFY(::chmod(qPrintable(top() + "/readonly.txt"), 0444) == 0);
    QVERIFY(::mkfifo(qPrintable(top() + "/pipe"), 0644) == 0);
    WriteFile(top() + "/Sub/b.png");
    WriteFile(top() + "/Sub/Deeper/c.txt");
    openWindowIn(top());
    QVERIFY(showWindow());
}

void Form1BrowsingTest::cleanup() { closeWindow(); }

void Form1BrowsingTest::startsInTheWorkingFolder()
{
    QCOMPARE(QString::fromStdString(m_window->host().folderView().path()), top());
    QCOMPARE(QString::fromStdString(m_window->host().fileView().path()), top());
    // Three of the six files show: the pipe, the read-only and the hidden one wait for their
    // boxes. The order ignores case, since by byte value "B.TXT" would come before "a.txt".
    QCOMPARE(File1Names(*m_window), QStringList({"a.txt", "B.TXT", "notes.md"}));
    const QStringList labels = Dir1Labels(*m_window);
    QCOMPARE(labels.first(), QStringLiteral("/"));
    // Only the tail is compared, because the ancestors above "top" depend on where the temporary
    // folder lies. After the open folder come its subfolders, sorted.
    QCOMPARE(labels.mid(labels.size() - 3), QStringList({"top", "Other", "Sub"}));
    QCOMPARE(dir1()->currentIndex().row(), rowOf("top"));
    const QString driveRoot = ControlOf<DriveList>(*m_window, "Drive1")->currentRoot();
    // The expected drive is worked out from the list itself, as the drives differ from machine to
    // machine.
    QCOMPARE(DriveList::DriveHolding(ControlOf<DriveList>(*m_window, "Drive1")->drives(), top()), driveRoot);
}

void Form1BrowsingTest::doubleClickOpensAFolder()
{
    doubleClickRow(rowOf("Sub"));
    QCOMPARE(QString::fromStdString(m_window->host().folderView().path()), top() + "/Sub");
    QCOMPARE(File1Names(*m_window), QStringList({"b.png"}));
    // The sibling "Other" is gone: below the ancestors the list holds just the open folder and its
    // own subfolders.
    QCOMPARE(Dir1Labels(*m_window).mid(Dir1Labels(*m_window).size() - 3), QStringList({"top", "Sub", "Deeper"}));
    QCOMPARE(dir1()->currentIndex().row(), rowOf("Sub"));
    // A subfolder is indented exactly one step more than the open folder.
    QCOMPARE(dir1()->currentIndex().data(FolderListModel::IndentRole).toInt() + 1,
             dir1()->model()->index(rowOf("Deeper"), 0).data(FolderListModel::IndentRole).toInt());

    // An ancestor opens the same way.
    doubleClickRow(rowOf("top"));
    QCOMPARE(QString::fromStdString(m_window->host().folderView().path()), top());
    QCOMPARE(File1Names(*m_window), QStringList({"a.txt", "B.TXT", "notes.md"}));
}

void Form1BrowsingTest::enterOpensTheHighlightedFolder()
{
    dir1()->setFocus();
    QTest::keyClick(dir1(), Qt::Key_Down); // from "top" to its first subfolder
    // Subfolders count from 0, so "Other" is 0 and "Sub" is 1; −1 is the open folder itself and −2
    // its parent.
    QCOMPARE(m_window->host().folderView().listIndex(), 0);
    QCOMPARE(QString::fromStdString(m_window->host().folderView().path()), top());
    QTest::keyClick(dir1(), Qt::Key_Return);
    QCOMPARE(QString::fromStdString(m_window->host().folderView().path()), top() + "/Other");
    // "Other" was made empty, so an empty list shows that the files of "top" were dropped.
    QCOMPARE(File1Names(*m_window), QStringList());
    QCOMPARE(m_window->host().folderView().listIndex(), -1);
}

void Form1BrowsingTest::clickOnlyHighlights()
{
    const QStringList filesBefore = File1Names(*m_window);
    QTest::mouseClick(dir1()->viewport(), Qt::LeftButton, {}, rowCentre(rowOf("Sub")));
    QCOMPARE(m_window->host().folderView().listIndex(), 1);
    QCOMPARE(QString::fromStdString(m_window->host().folderView().list(1)), top() + "/Sub");
    QCOMPARE(QString::fromStdString(m_window->host().folderView().path()), top());
    QCOMPARE(File1Names(*m_window), filesBefore);

    // An ancestor can be highlighted too: entry −2 is the parent.
    const QString parent = m_temp->path();
    // The row just above the open folder is its parent.
    QTest::mouseClick(dir1()->viewport(), Qt::LeftButton, {}, rowCentre(rowOf("top") - 1));
    QCOMPARE(m_window->host().folderView().listIndex(), -2);
    QCOMPARE(QString::fromStdString(m_window->host().folderView().list(-2)), parent);
    QCOMPARE(File1Names(*m_window), filesBefore);
}

void Form1BrowsingTest::patternRefiltersOnEveryKeystroke()
{
    auto* pattern = ControlOf<QLineEdit>(*m_window, "Text5");
    pattern->selectAll();
    // With the whole text selected, one Backspace empties the box in a single change.
    QTest::keyClick(pattern, Qt::Key_Backspace);
    // The empty pattern lists every file.
    QCOMPARE(m_window->host().fileView().pattern(), std::string());
    QCOMPARE(File1Names(*m_window), QStringList({"a.txt", "B.TXT", "notes.md"}));

    // Each key is paired with the files shown after it. "*." and "*.t" match no name here; "*.txt"
    // matches two, as case is ignored. The ";" opens a second pattern that adds nothing while
    // empty, though a wholly empty box lists all. "n" would need a file of just that name, and
    // "n*" adds notes.md.
    const QList<QPair<QChar, QStringList>> steps{
        {'*', {"a.txt", "B.TXT", "notes.md"}},
        {'.', {}},
        {'t', {}},
        {'x', {}},
        {'t', {"a.txt", "B.TXT"}},
        {';', {"a.txt", "B.TXT"}},
        {'n', {"a.txt", "B.TXT"}},
        {'*', {"a.txt", "B.TXT", "notes.md"}},
    };
    QString typed;
    for (const auto& [key, shown] : steps) {
        QTest::keyClick(pattern, key.toLatin1());
        typed += key;
        // The view must hold the text typed so far, unfinished patterns included, after each
        // single key.
        QCOMPARE(QString::fromStdString(m_window->host().fileView().pattern()), typed);
        QCOMPARE(File1Names(*m_window), shown);
    }
    // A blank stays part of the pattern, exactly as typed.
    QTest::keyClick(pattern, ' ');
    QCOMPARE(QString::fromStdString(m_window->host().fileView().pattern()), typed + ' ');
}

// Each row names a box and the one file in "top" that ticking it must add.
void Form1BrowsingTest::attributeBoxesDriveTheirSwitches_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("file");

    QTest::newRow("Check1 system files") << "Check1"
                                         << "pipe";
    QTest::newRow("Check2 read-only files") << "Check2"
                                            << "readonly.txt";
    QTest::newRow("Check3 protected files") << "Check3"
                                            << "secret.txt";
    QTest::newRow("Check4 hidden files") << "Check4"
                                         << ".hidden.txt";
}

void Form1BrowsingTest::attributeBoxesDriveTheirSwitches()
{
    QFETCH(QString, box);
    QFETCH(QString, file);

    if (file == "secret.txt") {
        if (::geteuid() == 0) {
            // Root may read every file: only another user has protected files.
            const QString failure = RunAsUnprivilegedUser(QStringLiteral("attributeBoxesDriveTheirSwitches:") + QTest::currentDataTag());
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            return;
        }
        WriteFile(top() + "/secret.txt");
        // Mode 0200 takes away reading but leaves writing, so the file counts as protected without
        // also being read-only.
        QVERIFY(::chmod(qPrintable(top() + "/secret.txt"), 0200) == 0);
        // Read the folder anew so the file appears in the view's listing.
        m_window->host().folderView().setPath(top().toStdString());
    }
    const QStringList before = File1Names(*m_window);
    // Were the file listed already, finding it after the click would prove nothing.
    QVERIFY(!before.contains(file));

    auto* check = ControlOf<QCheckBox>(*m_window, qPrintable(box));
    QTest::mouseClick(check, Qt::LeftButton, {}, check->rect().center());
    QVERIFY(check->isChecked());
    QStringList shown = File1Names(*m_window);
    QVERIFY2(shown.contains(file), qPrintable(shown.join(", ")));
    // With the new file taken out, the list must equal the earlier one in content and order, so
    // the box reveals nothing else.
    shown.removeOne(file);
    QCOMPARE(shown, before);

    QTest::mouseClick(check, Qt::LeftButton, {}, check->rect().center());
    QVERIFY(!check->isChecked());
    QCOMPARE(File1Names(*m_window), before);
}

void Form1BrowsingTest::driveChangeMovesTheFolderView()
{
    QTemporaryDir otherDrive;
    WriteFile(otherDrive.path() + "/on-the-other-drive.txt");
    MakeFolder(otherDrive.path() + "/photos");
    auto* drives = ControlOf<DriveList>(*m_window, "Drive1");
    // Replaces the machine's own drives with two known ones. "top" does not lie below the second
    // folder, so "/" is shown first and going to index 1 is a real change.
    drives->setDrives({"/", otherDrive.path()});
    drives->showDriveHolding(top());

    MessageCatcher messages;
    drives->setCurrentIndex(1);
    QCOMPARE(QString::fromStdString(m_window->host().folderView().path()), otherDrive.path());
    QCOMPARE(File1Names(*m_window), QStringList({"on-the-other-drive.txt"}));
    QCOMPARE(Dir1Labels(*m_window).last(), QStringLiteral("photos"));

    // The working folder's drive opens on the working folder again.
    drives->setCurrentIndex(0);
    // The view returns to "top", not to the root "/" that the entry names.
    QCOMPARE(QString::fromStdString(m_window->host().folderView().path()), top());
    QCOMPARE(File1Names(*m_window), QStringList({"a.txt", "B.TXT", "notes.md"}));
    QVERIFY(messages.messages().isEmpty());
}

void Form1BrowsingTest::unreadableDriveBringsDeviceError()
{
    auto* drives = ControlOf<DriveList>(*m_window, "Drive1");
    // This folder is never created, so opening it as a drive must fail.
    const QString missing = m_temp->path() + "/no-medium";
    drives->setDrives({"/", missing});
    drives->showDriveHolding(top());

    MessageCatcher messages;
    drives->setCurrentIndex(1);
    // One failed change brings one box, not one from each view.
    QCOMPARE(messages.messages().size(), 1);
    const MessageCatcher::Caught& box = messages.messages().first();
    QCOMPARE(box.text, QStringLiteral("搞什麼啊~這個裝置裡面沒東西啊!用此程式請裝備大腦~謝謝!"));
    QCOMPARE(box.title, QStringLiteral("Device Error"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons.size(), 1);
    QVERIFY(box.detail.isEmpty());

    // The list keeps showing the drive that failed; the views stay.
    QCOMPARE(drives->currentRoot(), missing);
    QCOMPARE(QString::fromStdString(m_window->host().folderView().path()), top());
    QCOMPARE(File1Names(*m_window), QStringList({"a.txt", "B.TXT", "notes.md"}));

    // Convert works on the folder shown before.
    QTest::keyClicks(ControlOf<QLineEdit>(*m_window, "Text2"), QStringLiteral("page"));
    auto* convert = ControlOf<QPushButton>(*m_window, "Command1");
    QTest::mouseClick(convert, Qt::LeftButton);
    // No other failure; only the box that names the read-only file left out.
    QCOMPARE(messages.messages().size(), 2);
    QCOMPARE(messages.messages().last().text, QStringLiteral("有1個唯讀檔未列入(勾選「顯示唯讀檔」即可列入)。"));
    // "page" was typed without an extension; the conversion adds ".html" and saves in the folder
    // still shown.
    QVERIFY(QFileInfo::exists(top() + "/page.html"));
    QCOMPARE(ControlOf<QLineEdit>(*m_window, "Text9")->text(), top() + "/");
}

// QTEST_MAIN supplies main() with a QApplication, which widgets need. The .moc file after it is
// required because the Q_OBJECT class lives in a .cpp file; without it the program does not link.
QTEST_MAIN(Form1BrowsingTest)
#include "Form1BrowsingTest.moc"
