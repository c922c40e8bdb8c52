// Paths in Form1 stay the system's bytes end to end: a working folder whose
// name is not UTF-8 is where the window starts, can be browsed into and
// converted, and its page previews. And the file list shows the files of the
// folder a run walks through, in the frames the run paints.
#include "Form1.h"
#include "FolderListModel.h"
#include "WindowTestSupport.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QtTest>

#include <filesystem>
#include <string>

using namespace corvasel;

namespace {

namespace fs = std::filesystem;

// The working folder, changed by its bytes for the lifetime of the scope.
class WorkingFolderBytes {
public:
    explicit WorkingFolderBytes(const std::string& path)
        : m_previous(fs::current_path())
    {
        fs::current_path(path);
    }
    ~WorkingFolderBytes()
    {
        std::error_code ignored;
        fs::current_path(m_previous, ignored);
    }

private:
    fs::path m_previous;
};

void WriteBytesFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file || std::fputs("x\n", file) < 0 || std::fclose(file) != 0)
        qFatal("cannot write %s", path.c_str());
}

// Whether a picture holds anything but its background, a list's empty area.
bool ShowsSomething(const QImage& picture)
{
    const QRgb background = picture.pixel(picture.width() - 1, picture.height() - 1);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != background)
                return true;
    return false;
}

} // namespace

class Form1NamesTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void folderNamedWithBytesThatAreNoUtf8();
    void fileListShowsTheWalkedFolderInEveryFrame();

private:
    std::string temp() const { return m_temp->path().toStdString(); }
    QListView* list(const char* name) const { return ControlOf<QListView>(*m_window, name); }
    int rowOf(const QString& label) const { return static_cast<int>(Dir1Labels(*m_window).lastIndexOf(label)); }
    void doubleClickDir1Row(int row) const;

    std::unique_ptr<WorkingFolderBytes> m_workingBytes;
};

void Form1NamesTest::init() { QVERIFY(makeTemporaryFolder()); }

void Form1NamesTest::cleanup()
{
    closeWindow();
    m_workingBytes.reset();
}

void Form1NamesTest::doubleClickDir1Row(int row) const
{
    QListView* dir1 = list("Dir1");
    const QPoint centre = dir1->visualRect(dir1->model()->index(row, 0)).center();
    QTest::mouseClick(dir1->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(dir1->viewport(), Qt::LeftButton, {}, centre);
}

void Form1NamesTest::folderNamedWithBytesThatAreNoUtf8()
{
    const std::string bad = temp() + "/bad\xFFname";
    fs::create_directories(bad + "/in\xFE");
    WriteBytesFile(bad + "/a.txt");
    WriteBytesFile(bad + "/b\xFF.txt");
    WriteBytesFile(bad + "/in\xFE/c.txt");
    const QString shownBad = QStringLiteral("bad\uFFFDname");

    // The window starts in its working folder, not at "/".
    m_workingBytes = std::make_unique<WorkingFolderBytes>(bad);
    m_window = std::make_unique<Form1>();
    QVERIFY(showWindow());
    QCOMPARE(m_window->host().folderView().path(), bad);
    QCOMPARE(m_window->host().fileView().path(), bad);
    QCOMPARE(list("Dir1")->currentIndex().row(), rowOf(shownBad));
    QCOMPARE(File1Names(*m_window), QStringList({"a.txt", QStringLiteral("b\uFFFD.txt")}));

    // Out to the parent and back in, by the rows a person sees.
    doubleClickDir1Row(rowOf(shownBad) - 1);
    QCOMPARE(m_window->host().folderView().path(), temp());
    doubleClickDir1Row(rowOf(shownBad));
    QCOMPARE(m_window->host().folderView().path(), bad);
    doubleClickDir1Row(rowOf(QStringLiteral("in\uFFFD")));
    QCOMPARE(m_window->host().folderView().path(), bad + "/in\xFE");
    QCOMPARE(File1Names(*m_window), QStringList({"c.txt"}));
    doubleClickDir1Row(rowOf(shownBad));
    QCOMPARE(m_window->host().folderView().path(), bad);

    // Converting writes the page and the glyphs into that folder (the
    // pattern keeps them out of the page).
    ControlOf<QLineEdit>(*m_window, "Text5")->setText(QStringLiteral("*.txt"));
    QTest::keyClicks(ControlOf<QLineEdit>(*m_window, "Text2"), QStringLiteral("page"));
    auto* preview = ControlOf<QWebEngineView>(*m_window, "WebBrowser1");
    QSignalSpy loaded(preview->page(), &QWebEnginePage::loadFinished);
    MessageCatcher messages;
    QTest::mouseClick(ControlOf<QPushButton>(*m_window, "Command1"), Qt::LeftButton);
    QVERIFY(messages.messages().isEmpty());
    QVERIFY(fs::is_regular_file(bad + "/page.html"));
    QVERIFY(fs::is_regular_file(bad + "/ftv2blank.bmp"));
    QCOMPARE(ControlOf<QLineEdit>(*m_window, "Text4")->text(), QStringLiteral("一共有3個檔案!"));

    // The preview loads the page by the folder's real bytes and draws the tree.
    QVERIFY(loaded.count() > 0 || loaded.wait(30000));
    QCOMPARE(loaded.first().first().toBool(), true);
    QCOMPARE(preview->url().toEncoded(), QByteArray("file://") + QByteArray::fromStdString(bad).toPercentEncoding("/") + "/page.html");
    QVERIFY(preview->url().toEncoded().contains("/bad%FFname/page.html"));
    QString shown;
    preview->page()->runJavaScript(QStringLiteral("document.body.innerText"), [&shown](const QVariant& text) { shown = text.toString(); });
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 15000);
    QVERIFY2(shown.contains(QStringLiteral("{bad\uFFFDname}")), qPrintable(shown));
}

void Form1NamesTest::fileListShowsTheWalkedFolderInEveryFrame()
{
    // Every folder holds files, so every frame of the run has names to show.
    const std::string top = temp() + "/top";
    for (const char* folder : {"", "/one", "/one/two", "/three"}) {
        fs::create_directories(top + folder);
        for (const char* name : {"/a.txt", "/b.txt", "/c.txt"})
            WriteBytesFile(top + folder + name);
    }
    openWindowIn(m_temp->path());
    QVERIFY(showWindow());
    m_window->host().folderView().setPath(top);
    m_window->host().setRepaintInterval(0);
    QTest::keyClicks(ControlOf<QLineEdit>(*m_window, "Text2"), QStringLiteral("out/page"));

    // What reaches the screen at each step of the run: File1's visible area.
    QListView* file1 = list("File1");
    int frames = 0;
    QStringList blankFrames;
    QTimer tick;
    tick.setInterval(0);
    connect(&tick, &QTimer::timeout, this, [&] {
        if (!m_window->host().isRunning())
            return;
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(m_window->winId()).toImage();
        const QRect area(file1->viewport()->mapTo(m_window.get(), QPoint(0, 0)), file1->viewport()->size());
        ++frames;
        if (!ShowsSomething(screen.copy(area)))
            blankFrames << QString::fromStdString(m_window->host().folderView().path());
    });
    tick.start();
    MessageCatcher messages;
    QTest::mouseClick(ControlOf<QPushButton>(*m_window, "Command1"), Qt::LeftButton);
    QVERIFY(messages.messages().isEmpty());
    QCOMPARE(ControlOf<QLineEdit>(*m_window, "Text4")->text(), QStringLiteral("一共有12個檔案!"));
    QVERIFY2(frames >= 4, qPrintable(QString::number(frames))); // at least one per folder
    QVERIFY2(blankFrames.isEmpty(), qPrintable(blankFrames.join(", ")));
}

QTEST_MAIN(Form1NamesTest)
#include "Form1NamesTest.moc"
