// How the window program starts: at a folder it is given (corvasel FOLDER),
// and with Qt's own texts in Traditional Chinese.
#include "DriveList.h"
#include "Form1.h"
#include "WindowStartup.h"
#include "WindowTestSupport.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace corvasel;

// Each test function runs between init() and cleanup(), so it gets a new window of its own. The
// folders start() and given() hold different names, so a test can tell from the listed names alone
// which of the two the window shows.
class WindowStartTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensAtTheFolderAsIfBrowsedThere();
    void folderItOpensAtIsTheOneConverted();
    void folderThatCannotBeReadLeavesTheWindowWhereItWas();
    void qtsOwnTextsAreTraditionalChinese();

private:
    // Both paths lie under m_temp, so they may be asked for only after makeTemporaryFolder() has
    // run.
    QString start() const { return m_temp->path() + "/start"; }
    QString given() const { return m_temp->path() + "/given"; }
};

void WindowStartTest::init()
{
    QVERIFY(makeTemporaryFolder());
    MakeFolder(start());
    MakeFolder(given() + "/Inner");
    WriteFile(start() + "/in-start.txt");
    WriteFile(given() + "/one.txt");
    WriteFile(given() + "/two.md");
    WriteFile(given() + "/Inner/deep.txt");
    // The folder must exist by now: openWindowIn() enters it first, and WorkingFolder ends the
    // whole program when it cannot.
    openWindowIn(start());
    QVERIFY(showWindow());
}

void WindowStartTest::cleanup() { closeWindow(); }

void WindowStartTest::opensAtTheFolderAsIfBrowsedThere()
{
    QVERIFY(m_window->openFolder(given().toStdString()));

    QCOMPARE(QString::fromStdString(m_window->host().folderView().path()), given());
    QCOMPARE(QString::fromStdString(m_window->host().fileView().path()), given());
    QCOMPARE(File1Names(*m_window), QStringList({"one.txt", "two.md"}));
    const QStringList labels = Dir1Labels(*m_window);
    // Dir1 lists the open folder and those above it, then its subfolders. With one subfolder in
    // "given", the last two labels are the folder itself and "Inner".
    QCOMPARE(labels.mid(labels.size() - 2), QStringList({"given", "Inner"}));
    auto* dir1 = ControlOf<QListView>(*m_window, "Dir1");
    // Searched from the end, since a folder higher up in the temporary path could carry the same
    // label.
    QCOMPARE(dir1->currentIndex().row(), labels.lastIndexOf("given"));
    QCOMPARE(m_window->host().folderView().listIndex(), -1); // the folder itself is highlighted
    auto* drive1 = ControlOf<DriveList>(*m_window, "Drive1");
    // The expected drive is worked out from the listed drives, so this holds whichever file system
    // the temporary folder is on.
    QCOMPARE(drive1->currentRoot(), DriveList::DriveHolding(drive1->drives(), given()));
}

void WindowStartTest::folderItOpensAtIsTheOneConverted()
{
    QVERIFY(m_window->openFolder(given().toStdString()));
    QTest::keyClicks(ControlOf<QLineEdit>(*m_window, "Text2"), QStringLiteral("page"));
    MessageCatcher messages;
    // The conversion runs inside this click, so the catcher has to exist before it: a modal box
    // would otherwise hold the click until someone answered it.
    QTest::mouseClick(ControlOf<QPushButton>(*m_window, "Command1"), Qt::LeftButton);
    QVERIFY(messages.messages().isEmpty());

    QVERIFY(QFileInfo::exists(given() + "/page.html"));
    QVERIFY(!QFileInfo::exists(start() + "/page.html"));
    // Its three files, and the eight glyphs and the page the run wrote there first.
    QCOMPARE(ControlOf<QLineEdit>(*m_window, "Text4")->text(), QStringLiteral("一共有12個檔案!"));
}

void WindowStartTest::folderThatCannotBeReadLeavesTheWindowWhereItWas()
{
    QVERIFY(!m_window->openFolder((m_temp->path() + "/missing").toStdString()));
    QCOMPARE(QString::fromStdString(m_window->host().folderView().path()), start());
    // The old names are still listed, so the failed call has changed neither the folder list nor
    // the file list.
    QCOMPARE(File1Names(*m_window), QStringList({"in-start.txt"}));
}

// WindowTestCase loads Qt's translations as the window program does.
void WindowStartTest::qtsOwnTextsAreTraditionalChinese()
{
    QVERIFY2(QFileInfo::exists(QtTranslationsFile()), qPrintable(QtTranslationsFile()));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok);
    box.setDetailedText(QStringLiteral("cause"));
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("確定"));
    QStringList texts;
    // The details button comes from setDetailedText() and has no standard button value to ask for,
    // so it is looked for among the texts of all the buttons.
    for (const QAbstractButton* button : box.buttons())
        texts.append(button->text());
    QVERIFY2(texts.contains(QStringLiteral("顯示詳情...")), qPrintable(texts.join(QLatin1Char('|'))));
}

// QTEST_MAIN calls the inherited initMain() before it creates the application, which is what the
// attribute set there needs.
QTEST_MAIN(WindowStartTest)
#include "WindowStartTest.moc"
