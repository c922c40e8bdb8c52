// Conversion runs in Form1: the empty name, a finished run with its preview,
// failed runs, Reconvert after each, the highlighted folder, the window moving
// while a run works, and Exit, the close box and a drive change mid-run.
#include "DriveList.h"
#include "Form1.h"
#include "FolderListModel.h"
#include "FractionalProgressBar.h"
#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QStringDecoder>
#include <QWebEngineView>
#include <QtTest>

#include <functional>

using namespace corvasel;

namespace {

// The four stages checkState can check. Running is looked at from inside a run; the other three
// hold once a click on Convert or Reconvert has returned, or before the first run.
enum class State { Ready, Running, Finished, Failed };

// Listed in the order EntriesOf gives a folder's names, since whole lists are compared. Tests
// append "keep.html", "page.html" or "top" at the end, which fits because those names sort after
// every "ftv2" name.
const QStringList GlyphNames{"ftv2blank.bmp", "ftv2lastnode.bmp",  "ftv2mlastnode.bmp", "ftv2mnode.bmp",
                             "ftv2node.bmp",  "ftv2plastnode.bmp", "ftv2pnode.bmp",     "ftv2vertline.bmp"};
// Label4 carries this text in Ready, Running and Failed; Completion replaces it in Finished.
const QString Prompt = QStringLiteral("請選擇要轉成HTML List的資料夾.............");
const QString Completion = QStringLiteral("恭喜您~轉換和輸出HTML List完成!!");
const QString FailureText = QStringLiteral("此路徑無法寫入!!");

} // namespace

// Each test gets a new temporary folder and a new window from init. A run takes place inside the
// click on Convert: the click returns when the run is over, and whatever must happen midway is
// done by a timer that fires while the run yields to the event loop. So the tests check results
// straight after convert(), and use duringTheRun() beforehand to reach into a run.
class Form1RunTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyNameIsRefused();
    void finishedRun();
    void reconvertAfterAFinishedRunAndConvertAgain();
    void failedRun_data();
    void failedRun();
    void highlightedFolderIsConverted();
    void folderLeftOutIsShownAfterTheRun_data();
    void folderLeftOutIsShownAfterTheRun();
    void everyKindLeftOutIsShownInTheSameBox();
    void largePageIsNamedInOneMoreBox();
    void windowMovesWhileARunWorks();
    void secondPressOnConvertStartsNoSecondRun();
    void driveChangeDuringARunOnlyRestoresTheDrive();
    void leavingDuringARun_data();
    void leavingDuringARun();
    void leavingWhileTheTreeIsReadAhead();

private:
    QString top() const { return m_temp->path() + "/top"; }
    // Beside the tree, not in it, so that a page and glyphs written here are not among the files
    // the run lists. The run has to make this folder itself; init does not.
    QString out() const { return m_temp->path() + "/out"; }
    template<typename T> T* control(const char* name) const { return ControlOf<T>(*m_window, name); }
    void openTop();
    void typeName(const QString& name);
    // Returns after the run has finished, failed or been left, because the click's handler works
    // the whole run through.
    void convert() { QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton); }
    void reconvert() { QTest::mouseClick(control<QPushButton>("Command3"), Qt::LeftButton); }
    // Runs f at every yield of the next run, which then paints at each one.
    void duringTheRun(const std::function<void()>& f);
    void makeWideTree(int folders, int filesPerFolder);
    // A run to be left midway: its page goes into the working folder, where
    // an earlier page of that name stands, which must come through untouched.
    void prepareOverAnEarlierPage();
    void checkTheEarlierPageKept();
    void checkState(State state, bool waitNoticeShown = false);
    QString pageText(const QString& path) const;

    // Kept as a member so that it outlives duringTheRun() and ticks through the coming runs. The
    // callback it holds refers to local variables of the test, so cleanup drops it first.
    std::unique_ptr<QTimer> m_tick;
};

// Builds a tree of four files on three levels: two in the top folder, one in Sub, one in
// Sub/Deeper. The totals in the tests count from these four, so a file added here changes nearly
// all of them. When a check fails here, QtTest skips the test function and goes on to cleanup.
void Form1RunTest::init()
{
    QVERIFY(makeTemporaryFolder());
    MakeFolder(top() + "/Sub/Deeper");
    WriteFile(top() + "/a.txt");
    WriteFile(top() + "/notes.md");
    WriteFile(top() + "/Sub/b.png");
    WriteFile(top() + "/Sub/Deeper/c.txt");
    // Relative typed names resolve against the working folder, beside the tree.
    openWindowIn(m_temp->path());
    QVERIFY(showWindow());
}

void Form1RunTest::cleanup()
{
    // The timer's callback reads m_window, so it must go before the window does.
    m_tick.reset();
    closeWindow();
}

void Form1RunTest::openTop() { m_window->host().folderView().setPath(top().toStdString()); }

// Sends key presses, which insert at the cursor and do not replace what is there. A second run in
// the same test therefore relies on the field being empty after Reconvert; with "out/page" still
// in it the name would become "out/pageout/page".
void Form1RunTest::typeName(const QString& name) { QTest::keyClicks(control<QLineEdit>("Text2"), name); }

void Form1RunTest::duringTheRun(const std::function<void()>& f)
{
    m_window->host().setRepaintInterval(0);
    m_tick = std::make_unique<QTimer>();
    // A timer of interval zero is due each time the event loop is turned, so it fires whenever the
    // run yields.
    m_tick->setInterval(0);
    // f is captured by value because the reference parameter ends with this call. The timer is
    // also the context object, so the connection goes when the timer is reset.
    connect(m_tick.get(), &QTimer::timeout, m_tick.get(), [this, f] {
        // The timer keeps ticking outside runs too, for instance while a test waits for the
        // preview, and f must not act then.
        if (m_window->host().isRunning())
            f();
    });
    m_tick->start();
}

// The working folder becomes the folder to convert, and a bare name such as "keep" is written into
// the converted folder. The run's target is thus exactly the keep.html made here, whose known text
// shows later whether it was touched.
void Form1RunTest::prepareOverAnEarlierPage()
{
    WriteFile(m_temp->path() + "/keep.html", "an earlier page");
    openTop();
    typeName("keep");
    // Into the working folder: the entry above the top folder.
    m_window->host().folderView().setListIndex(-2);
}

void Form1RunTest::checkTheEarlierPageKept()
{
    // The whole listing is compared, so a page left half written under another name would fail as
    // well. The glyphs are expected because the run writes them before the walks, and leaving does
    // not take them away.
    QCOMPARE(EntriesOf(m_temp->path()),
             QStringList(GlyphNames) << "keep.html"
                                     << "top");
    QFile earlier(m_temp->path() + "/keep.html");
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("an earlier page"));
}

// Adds folders times filesPerFolder files to the four from init: makeWideTree(5, 4) gives 20 + 4 =
// 24 files in all.
void Form1RunTest::makeWideTree(int folders, int filesPerFolder)
{
    for (int f = 0; f < folders; ++f) {
        // The number is padded to three digits, so folder 3 is "wide003" and sorting by name keeps
        // the numeric order.
        const QString folder = top() + QStringLiteral("/wide%1").arg(f, 3, 10, QLatin1Char('0'));
        MakeFolder(folder);
        for (int i = 0; i < filesPerFolder; ++i)
            WriteFile(folder + QStringLiteral("/file%1.txt").arg(i));
    }
}

// Gives an empty string when the page cannot be opened. A check that a name is absent would hold
// for that too, so tests making one also check that another name is present.
QString Form1RunTest::pageText(const QString& path) const
{
    QFile page(path);
    if (!page.open(QIODevice::ReadOnly))
        return {};
    // Big5 is not among the encodings QStringDecoder has built in, so whether it is found by name
    // depends on how Qt was built. Without it no page text could be compared, and qFatal ends the
    // whole program.
    QStringDecoder big5("Big5");
    if (!big5.isValid())
        qFatal("no Big5 decoder");
    return big5.decode(page.readAll());
}

// A failed QCOMPARE or QVERIFY returns from this helper, not from the test that called it: the
// failure is recorded and the caller goes on. waitNoticeShown counts in Ready alone, where the
// notice depends on how the run before ended.
void Form1RunTest::checkState(State state, bool waitNoticeShown)
{
    const bool ready = state == State::Ready;
    const bool ended = state == State::Finished || state == State::Failed;
    QCOMPARE(control<QPushButton>("Command1")->isEnabled(), ready);
    QCOMPARE(control<QPushButton>("Command3")->isEnabled(), ended);
    // Exit and the drive list stay enabled in every state, also during a run, which is why leaving
    // and a drive change midway need tests of their own.
    QVERIFY(control<QPushButton>("Command2")->isEnabled());
    QVERIFY(control<QWidget>("Drive1")->isEnabled());
    for (const char* name : {"Dir1", "File1", "Frame1", "Combo1", "Check1", "Check2", "Check3", "Check4", "Check5"})
        QVERIFY2(control<QWidget>(name)->isEnabled() == ready, name);
    // The two text fields are made read-only, not disabled, so they are checked apart from the
    // controls above.
    QCOMPARE(control<QLineEdit>("Text2")->isReadOnly(), !ready);
    QCOMPARE(control<QLineEdit>("Text5")->isReadOnly(), !ready);
    // The notice is shown while a run works and after a failed one, and is hidden after a finished
    // one, where the preview is visible. Reconvert leaves it as it was: shown after a failure,
    // hidden after a success.
    const bool noticeShown = state == State::Ready ? waitNoticeShown : state != State::Finished;
    QCOMPARE(control<QLineEdit>("Text3")->isVisible(), noticeShown);
    QCOMPARE(control<QWidget>("WebBrowser1")->isVisible(), state == State::Finished);
    QCOMPARE(control<QLabel>("Label4")->text(), state == State::Finished ? Completion : Prompt);
    // Ready also means that the last run's results are cleared: status text, save folder,
    // percentage, bar and file total. The bar's range is left out because it keeps the old value.
    if (ready) {
        QCOMPARE(control<QLineEdit>("Text4")->text(), QStringLiteral("轉換中的檔案名稱"));
        QCOMPARE(control<QLineEdit>("Text9")->text(), QString());
        QCOMPARE(control<QLabel>("Label8")->text(), QStringLiteral("0"));
        QCOMPARE(control<FractionalProgressBar>("ProgressBar1")->fractionalValue(), 0.0);
        QCOMPARE(control<FractionalProgressBar>("ProgressBar1")->value(), 0);
        QCOMPARE(m_window->conversion().FileTotal(), 0);
    }
}

void Form1RunTest::emptyNameIsRefused()
{
    openTop();
    // Taken before the click, so that the comparison at the end shows the refusal wrote nothing
    // into the tree.
    const QStringList before = EntriesOf(top());
    MessageCatcher messages;
    convert();
    QCOMPARE(messages.messages().size(), 1);
    const MessageCatcher::Caught& box = messages.messages().first();
    QCOMPARE(box.text, QStringLiteral("請輸入檔名!!"));
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons.size(), 1);
    checkState(State::Ready);
    QCOMPARE(EntriesOf(top()), before);
    QCOMPARE(EntriesOf(m_temp->path()), QStringList({"top"}));
}

void Form1RunTest::finishedRun()
{
    openTop();
    typeName("out/page");
    auto* preview = control<QWebEngineView>("WebBrowser1");
    // The spy has to exist before the run, because the page may finish loading before convert()
    // returns.
    QSignalSpy loaded(preview->page(), &QWebEnginePage::loadFinished);
    MessageCatcher messages;
    convert();
    QVERIFY(messages.messages().isEmpty());

    checkState(State::Finished);
    QCOMPARE(control<QLineEdit>("Text4")->text(), QStringLiteral("一共有4個檔案!"));
    QCOMPARE(control<QLabel>("Label8")->text(), QStringLiteral("100"));
    // Text9 shows the folder part of the typed name with its slash: "out/page" gives "out/".
    QCOMPARE(control<QLineEdit>("Text9")->text(), QStringLiteral("out/"));
    auto* bar = control<FractionalProgressBar>("ProgressBar1");
    // The fractional value counts files, 4 of 4 here, while value() is the same progress on the
    // bar's own integer scale, where a full bar stands at Steps.
    QCOMPARE(bar->fractionalValue(), 4.0);
    QCOMPARE(bar->rangeMaximum(), 4.0);
    QCOMPARE(bar->value(), FractionalProgressBar::Steps);
    QCOMPARE(m_window->conversion().FileTotal(), 4);

    // The page and its eight glyphs, side by side in the typed folder.
    QCOMPARE(EntriesOf(out()), QStringList(GlyphNames) << "page.html");
    const QString page = pageText(out() + "/page.html");
    QVERIFY(page.contains(QStringLiteral("gFld(\"{top}\"")));
    // The page names each file by its absolute path in quotes, whatever its depth in the tree.
    for (const QString file : {"a.txt", "notes.md", "Sub/b.png", "Sub/Deeper/c.txt"})
        QVERIFY2(page.contains('"' + top() + '/' + file + '"'), qPrintable(file));

    // The walks leave the folder view on the top folder, its own entry highlighted.
    QCOMPARE(QString::fromStdString(m_window->host().folderView().path()), top());
    QCOMPARE(control<QListView>("Dir1")->currentIndex().data(FolderListModel::PathRole).toString(), top());
    QCOMPARE(File1Names(*m_window), QStringList({"a.txt", "notes.md"}));

    // The preview shows the page, and its tree script drew the top folder.
    QVERIFY(loaded.count() > 0 || loaded.wait(30000));
    // The load may be over already, in which case waiting for another signal would time out; hence
    // the count is looked at before wait().
    QCOMPARE(loaded.first().first().toBool(), true);
    QCOMPARE(preview->url(), QUrl::fromLocalFile(out() + "/page.html"));
    QString shown;
    // The script's answer comes later through the callback, so the next line turns the event loop
    // until shown is filled, for 15 seconds at most.
    preview->page()->runJavaScript(QStringLiteral("document.body.innerText"), [&shown](const QVariant& text) { shown = text.toString(); });
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 15000);
    QVERIFY2(shown.contains(QStringLiteral("top")), qPrintable(shown));
}

void Form1RunTest::reconvertAfterAFinishedRunAndConvertAgain()
{
    openTop();
    typeName("out/page");
    MessageCatcher messages;
    convert();
    checkState(State::Finished);

    // Reconvert starts no run. It clears the results and unlocks the inputs, and the user presses
    // Convert again.
    reconvert();
    checkState(State::Ready, false);
    // The bar keeps the last run's range until the next run sets it.
    QCOMPARE(control<FractionalProgressBar>("ProgressBar1")->rangeMaximum(), 4.0);
    QCOMPARE(control<QComboBox>("Combo1")->currentText(), QStringLiteral("不限"));
    QCOMPARE(control<QLineEdit>("Text5")->text(), QStringLiteral("*.*"));

    // A second run needs the name again, and replaces what the first wrote.
    WriteFile(out() + "/page.html", "stale");
    // One more file makes the new total five, and its path in the page shows that the second run
    // read the tree afresh and replaced the stale text.
    WriteFile(top() + "/added.txt");
    typeName("out/page");
    convert();
    QVERIFY(messages.messages().isEmpty());
    checkState(State::Finished);
    QCOMPARE(control<QLineEdit>("Text4")->text(), QStringLiteral("一共有5個檔案!"));
    QVERIFY(pageText(out() + "/page.html").contains('"' + top() + "/added.txt\""));
}

// Each row fails at a different point, which shows in the status text and in what is on disk by
// then. causeNames is a piece of text that the box's detail has to contain.
void Form1RunTest::failedRun_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("depth");
    QTest::addColumn<QString>("saveFolder");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("causeNames");

    // Fails before anything is written: "missing" does not exist, so "missing/deeper" cannot be
    // made. The status text is still the one from before the run, and the working folder holds
    // just the tree.
    QTest::newRow("folder part with a missing parent") << "missing/deeper/page"
                                                       << "不限"
                                                       << "missing/deeper/"
                                                       << "轉換中的檔案名稱" << QStringList{"top"} << "missing/deeper";
    // Fails later, once "abc" has to be used as a number. By then the out folder and its glyphs
    // are written and the status text already says that files are being counted.
    QTest::newRow("depth that is no number") << "out/page"
                                             << "abc"
                                             << "out/"
                                             << "檔案計算中......" << QStringList{"out", "top"} << "abc";
}

void Form1RunTest::failedRun()
{
    QFETCH(QString, name);
    QFETCH(QString, depth);
    QFETCH(QString, saveFolder);
    QFETCH(QString, status);
    QFETCH(QStringList, written);
    QFETCH(QString, causeNames);

    openTop();
    // setCurrentText puts free text such as "abc" into a combo box only if the box is editable;
    // otherwise it would keep its old entry.
    control<QComboBox>("Combo1")->setCurrentText(depth);
    typeName(name);
    MessageCatcher messages;
    convert();

    QCOMPARE(messages.messages().size(), 1);
    const MessageCatcher::Caught& box = messages.messages().first();
    QCOMPARE(box.text, FailureText);
    QCOMPARE(box.title, QStringLiteral("Corvasel"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QVERIFY(box.buttons.contains(QStringLiteral("確定"))); // Qt's own text in Traditional Chinese
    QVERIFY2(box.detail.contains(causeNames), qPrintable(box.detail));

    checkState(State::Failed);
    QCOMPARE(control<QLineEdit>("Text9")->text(), saveFolder);
    QCOMPARE(control<QLineEdit>("Text4")->text(), status);
    QCOMPARE(EntriesOf(m_temp->path()), written);
    if (written.contains("out"))
        QCOMPARE(EntriesOf(out()), GlyphNames); // the glyphs came first; no page is left

    reconvert();
    checkState(State::Ready, true);
    // Still the one box from the failed run: Reconvert shows none of its own.
    QVERIFY(messages.messages().size() == 1);
}

void Form1RunTest::highlightedFolderIsConverted()
{
    openTop();
    auto* dir1 = control<QListView>("Dir1");
    // The list also holds the folders above the open one, and those come first. Taking the last
    // match finds the subfolder even if a folder higher up has the same name.
    const int subRow = static_cast<int>(Dir1Labels(*m_window).lastIndexOf("Sub"));
    QTest::mouseClick(dir1->viewport(), Qt::LeftButton, {}, dir1->visualRect(dir1->model()->index(subRow, 0)).center());
    // A single click highlights a row without opening it, so the folder view and the file list
    // still show the top folder. The run then has to take the highlighted folder, not the open
    // one.
    QCOMPARE(QString::fromStdString(m_window->host().folderView().path()), top());
    QCOMPARE(File1Names(*m_window), QStringList({"a.txt", "notes.md"}));

    typeName("page");
    MessageCatcher messages;
    convert();
    QVERIFY(messages.messages().isEmpty());
    checkState(State::Finished);
    // A name without a folder part is saved in the converted folder, here Sub, not in the working
    // folder.
    QCOMPARE(control<QLineEdit>("Text9")->text(), top() + "/Sub/");
    const QString page = pageText(top() + "/Sub/page.html");
    QVERIFY(page.contains(QStringLiteral("gFld(\"{Sub}\"")));
    QVERIFY(!page.contains(QStringLiteral("a.txt")));
    // The glyphs and the page are written into the converted folder before
    // the walks, so they are listed too: b.png, c.txt, 8 glyphs, page.html.
    QCOMPARE(control<QLineEdit>("Text4")->text(), QStringLiteral("一共有11個檔案!"));
    // The run opened the highlighted folder, and the view stays there afterwards.
    QCOMPARE(QString::fromStdString(m_window->host().folderView().path()), top() + "/Sub");
}

void Form1RunTest::folderLeftOutIsShownAfterTheRun_data()
{
    QTest::addColumn<bool>("replacedByALink");
    QTest::addColumn<QString>("reason");
    QTest::newRow("deleted") << false << "No such file or directory";
    QTest::newRow("replaced by a link") << true << "replaced by a link after it was listed";
}

// Sub/Deeper changes once the counting walk has listed Sub, before it opens
// Deeper: the run finishes without it, then says so in one box.
void Form1RunTest::folderLeftOutIsShownAfterTheRun()
{
    QFETCH(bool, replacedByALink);
    QFETCH(QString, reason);
    MakeFolder(m_temp->path() + "/outside");
    // If the walk followed the link that takes Deeper's place, this file would turn up in the
    // page.
    WriteFile(m_temp->path() + "/outside/secret.txt");
    openTop();
    typeName("out/page");
    const QString deeper = top() + "/Sub/Deeper";
    bool changed = false;
    duringTheRun([&] {
        // Both conditions are needed to hit the right moment: the folder view stands on Sub, and
        // the status text shows that the counting walk is at work. The flag keeps the change to
        // one time, also in the second run below.
        if (!changed && m_window->host().folderView().path() == (top() + "/Sub").toStdString()
            && control<QLineEdit>("Text4")->text() == QStringLiteral("檔案計算中......")) {
            changed = true;
            QVERIFY(QDir(deeper).removeRecursively());
            if (replacedByALink)
                QVERIFY(QFile::link(m_temp->path() + "/outside", deeper));
        }
    });
    MessageCatcher messages;
    convert();
    QVERIFY(changed);

    checkState(State::Finished);
    // Four files less Sub/Deeper/c.txt. The percentage still ends at 100 because the total was
    // counted without that file.
    QCOMPARE(control<QLineEdit>("Text4")->text(), QStringLiteral("一共有3個檔案!"));
    QCOMPARE(control<QLabel>("Label8")->text(), QStringLiteral("100"));
    const QString page = pageText(out() + "/page.html");
    QVERIFY(page.contains('"' + top() + "/Sub/b.png\""));
    QVERIFY(!page.contains(QStringLiteral("Deeper")));
    QVERIFY(!page.contains(QStringLiteral("secret.txt")));

    QCOMPARE(messages.messages().size(), 1);
    const MessageCatcher::Caught& box = messages.messages().first();
    QCOMPARE(box.text, QStringLiteral("部分資料夾無法讀取,已略過。"));
    QCOMPARE(box.title, QStringLiteral("Corvasel"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QVERIFY(box.buttons.contains(QStringLiteral("確定"))); // Qt's own text in Traditional Chinese
    QCOMPARE(box.detail, deeper + ": " + reason);

    // The next run starts with nothing left out.
    reconvert();
    typeName("out/page");
    convert();
    // The count is still one, from the first run. The folder had changed before this run listed
    // it, so nothing vanished between listing and opening.
    QCOMPARE(messages.messages().size(), 1);
    checkState(State::Finished);
}

// A read-only file that the unticked box keeps out, a dangling link and a
// folder deleted while the run works: one box, one line a kind, the folder
// named once in the detail text. The status texts stay as they are.
void Form1RunTest::everyKindLeftOutIsShownInTheSameBox()
{
    WriteFile(top() + "/ro.txt");
    // The file is written first and then loses its write permission for everybody, which makes it
    // a read-only file for the run.
    QVERIFY(QFile::setPermissions(top() + "/ro.txt", QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(QFile::link(m_temp->path() + "/nowhere", top() + "/gone.txt"));
    openTop();
    typeName("out/page");
    const QString deeper = top() + "/Sub/Deeper";
    bool changed = false;
    duringTheRun([&] {
        // Deeper goes at the first yield that finds Sub open, after Sub was listed and before
        // Deeper is opened.
        if (!changed && m_window->host().folderView().path() == (top() + "/Sub").toStdString()) {
            changed = true;
            QVERIFY(QDir(deeper).removeRecursively());
        }
    });
    MessageCatcher messages;
    convert();
    QVERIFY(changed);

    checkState(State::Finished);
    // Counted are a.txt, notes.md and Sub/b.png. The read-only file, the dangling link and the
    // deleted folder's c.txt are left out.
    QCOMPARE(control<QLineEdit>("Text4")->text(), QStringLiteral("一共有3個檔案!"));
    QCOMPARE(messages.messages().size(), 1);
    const MessageCatcher::Caught& box = messages.messages().first();
    QCOMPARE(box.text,
             QStringLiteral("部分資料夾無法讀取,已略過。\n"
                            "有1個唯讀檔未列入(勾選「顯示唯讀檔」即可列入)。\n"
                            "有1個失效的連結未列入。"));
    QCOMPARE(box.icon, QMessageBox::Information);
    // The detail text names the folder alone; the read-only file and the link appear just as
    // numbers in the box's text.
    QCOMPARE(box.detail, deeper + ": No such file or directory");
}

// A page past what browsers open gets one more box, after the left-out box,
// which names the command line's split page; the run's own texts stay. The
// page's size is faked (window.Form1RunTestWithALargePage); without that the
// page is small and only the left-out box comes.
void Form1RunTest::largePageIsNamedInOneMoreBox()
{
    // The variable also tells this test which case it is in: empty means one box is expected, set
    // means two.
    const QByteArray faked = qgetenv("CORVASEL_PROGRAM_FAKE_PAGE_BYTES");
    WriteFile(top() + "/ro.txt");
    QVERIFY(QFile::setPermissions(top() + "/ro.txt", QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    openTop();
    typeName("out/page");
    MessageCatcher messages;
    convert();

    checkState(State::Finished);
    // ro.txt is kept out of the total, so the four files from init remain.
    QCOMPARE(control<QLineEdit>("Text4")->text(), QStringLiteral("一共有4個檔案!"));
    QCOMPARE(control<QLabel>("Label4")->text(), Completion);
    QCOMPARE(messages.messages().size(), faked.isEmpty() ? 1 : 2);
    QCOMPARE(messages.messages().first().text, QStringLiteral("有1個唯讀檔未列入(勾選「顯示唯讀檔」即可列入)。"));
    if (faked.isEmpty())
        return;
    // The expected text below depends on this value: 860123456 bytes are 860.12 million, which the
    // box gives as 861 MB, so the size is rounded up.
    QCOMPARE(faked, QByteArray("860123456"));
    const MessageCatcher::Caught& box = messages.messages().last();
    QCOMPARE(box.text, QStringLiteral("網頁大小為 861 MB，瀏覽器可能無法開啟；大型資料夾請改用 corvasel convert --split。"));
    QCOMPARE(box.title, QStringLiteral("Corvasel"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("確定")});
    QCOMPARE(box.detail, QString());
}

void Form1RunTest::windowMovesWhileARunWorks()
{
    makeWideTree(5, 4);
    openTop();
    typeName("out/page");

    QStringList statusTexts;
    QStringList percentages;
    QList<double> progress;
    QStringList highlighted;
    bool checkedRunningState = false;
    // Samples the window at each yield. The lists are checked after the run, since a single yield
    // can show just one status text and one highlighted folder.
    duringTheRun([&] {
        statusTexts << control<QLineEdit>("Text4")->text();
        percentages << control<QLabel>("Label8")->text();
        progress << control<FractionalProgressBar>("ProgressBar1")->value();
        highlighted << control<QListView>("Dir1")->currentIndex().data(FolderListModel::PathRole).toString();
        // With one file done, the run is past its first yields, at which the inputs are not yet
        // locked, so the Running state can be checked in full. Once is enough.
        if (!checkedRunningState && control<FractionalProgressBar>("ProgressBar1")->fractionalValue() >= 1) {
            checkedRunningState = true;
            checkState(State::Running);
        }
    });
    MessageCatcher messages;
    convert();
    QVERIFY(messages.messages().isEmpty());
    QVERIFY(checkedRunningState);
    checkState(State::Finished);
    QCOMPARE(control<QLineEdit>("Text4")->text(), QStringLiteral("一共有24個檔案!"));

    QVERIFY(statusTexts.contains(QStringLiteral("檔案計算中......")));
    QVERIFY(statusTexts.contains(QStringLiteral("file3.txt")));
    QVERIFY(statusTexts.contains(QStringLiteral("notes.md")));
    // 50 is reached at 12 of the 24 files.
    QVERIFY(percentages.contains(QStringLiteral("50")));
    QVERIFY(percentages.contains(QStringLiteral("100")));
    // The bar only grows, and the folder list walks into the subfolders.
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    // A bar that stood still would pass the sorted check too, so it must also have moved.
    QVERIFY(progress.last() > progress.first());
    QVERIFY(highlighted.contains(top() + "/wide003"));
    QVERIFY(highlighted.contains(top() + "/Sub/Deeper"));
}

void Form1RunTest::secondPressOnConvertStartsNoSecondRun()
{
    openTop();
    typeName("out/page");
    int presses = 0;
    duringTheRun([&] {
        // The run's first yield comes before it shuts Convert.
        auto* convertButton = control<QPushButton>("Command1");
        // The click lands while the first run is inside convert(), so it reaches the window with a
        // run under way. After that yield the button is shut and no further press is made, which
        // is why one press is expected.
        if (convertButton->isEnabled()) {
            ++presses;
            QTest::mouseClick(convertButton, Qt::LeftButton);
        }
    });
    MessageCatcher messages;
    convert();
    QCOMPARE(presses, 1);
    QVERIFY(messages.messages().isEmpty());
    checkState(State::Finished);
    // The total is that of one count of the tree; the ignored press adds nothing to it.
    QCOMPARE(m_window->conversion().FileTotal(), 4);
    QCOMPARE(control<QLineEdit>("Text4")->text(), QStringLiteral("一共有4個檔案!"));
    QCOMPARE(control<QLabel>("Label8")->text(), QStringLiteral("100"));
}

void Form1RunTest::driveChangeDuringARunOnlyRestoresTheDrive()
{
    makeWideTree(10, 10);
    QTemporaryDir otherDrive;
    WriteFile(otherDrive.path() + "/elsewhere.txt");
    auto* drives = control<DriveList>("Drive1");
    // Two entries with known positions: index 0 is "/", which holds the tree, and index 1 is the
    // other folder.
    drives->setDrives({"/", otherDrive.path()});
    drives->showDriveHolding(top());
    openTop();
    typeName("out/page");

    int attempts = 0;
    duringTheRun([&] {
        // Waits for ten files so that the walk is well under way, then tries three times, at three
        // yields, to show that putting the drive back works repeatedly.
        if (control<FractionalProgressBar>("ProgressBar1")->fractionalValue() >= 10 && attempts < 3) {
            ++attempts;
            drives->setCurrentIndex(1);
            // The old drive is selected again before setCurrentIndex returns, so no further turn
            // of the event loop is needed.
            QCOMPARE(drives->currentIndex(), 0);
        }
    });
    MessageCatcher messages;
    convert();
    QCOMPARE(attempts, 3);
    QVERIFY(messages.messages().isEmpty());
    checkState(State::Finished);
    QCOMPARE(drives->currentIndex(), 0);
    // 10 folders of 10 files and the four from init: nothing was lost or added by the attempts.
    QCOMPARE(control<QLineEdit>("Text4")->text(), QStringLiteral("一共有104個檔案!"));
    const QString page = pageText(out() + "/page.html");
    QVERIFY(page.contains('"' + top() + "/wide009/file9.txt\""));
    QVERIFY(!page.contains(QStringLiteral("elsewhere.txt")));
    QCOMPARE(QString::fromStdString(m_window->host().folderView().path()), top());
}

void Form1RunTest::leavingDuringARun_data()
{
    QTest::addColumn<bool>("byExitButton");
    QTest::newRow("Exit button") << true;
    QTest::newRow("close box") << false;
}

void Form1RunTest::leavingDuringARun()
{
    QFETCH(bool, byExitButton);
    // 200 files, so that a run left after about five of them is far from its end.
    makeWideTree(20, 10);
    prepareOverAnEarlierPage();

    bool left = false;
    duringTheRun([&] {
        // The fifth file means that the page is already being filled. The flag makes sure the
        // window is left once, even if the timer fires again before the run stops.
        if (!left && control<FractionalProgressBar>("ProgressBar1")->fractionalValue() >= 5) {
            left = true;
            if (byExitButton)
                QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
            else
                m_window->close();
        }
    });
    MessageCatcher messages;
    // Comes back although the window was closed midway. Closing hides the window and does not
    // delete it, so its controls can still be read below.
    convert();

    QVERIFY(left);
    QVERIFY(messages.messages().isEmpty());
    // No window is left open, so the program's event loop ends.
    QVERIFY(!m_window->isVisible());
    QVERIFY(QApplication::quitOnLastWindowClosed());
    for (const QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    // The run stopped where it was; no unfinished page is left, and the
    // earlier page is untouched.
    QVERIFY(control<FractionalProgressBar>("ProgressBar1")->fractionalValue() < 200);
    checkTheEarlierPageKept();
}

// On a slow disk (the ctest run window.Form1RunTestOnASlowDisk preloads a
// shim under which every stat waits) the tree's read-ahead takes a while:
// the window still turns its event loop, and closing it then stops the run
// before it has counted anything, with the earlier page untouched.
void Form1RunTest::leavingWhileTheTreeIsReadAhead()
{
    // Without the delay the read-ahead may be over before a yield falls into it, and the moment
    // this test needs would not come.
    if (qEnvironmentVariableIsEmpty("CORVASEL_FS_STAT_MICROSECONDS"))
        QSKIP("needs the slow-disk shim (window.Form1RunTestOnASlowDisk)");
    // A thousand files, each of which costs a wait under the shim, stretch the read-ahead over
    // many yields.
    makeWideTree(20, 50);
    prepareOverAnEarlierPage();

    bool left = false;
    duringTheRun([&] {
        // Inputs locked, counting not begun, nothing listed: the top folder
        // is being read.
        if (!left && !control<QPushButton>("Command1")->isEnabled() && control<QLineEdit>("Text4")->text() != QStringLiteral("檔案計算中......")
            && control<FractionalProgressBar>("ProgressBar1")->fractionalValue() == 0) {
            left = true;
            m_window->close();
        }
    });
    MessageCatcher messages;
    convert();

    QVERIFY(left);
    QVERIFY(messages.messages().isEmpty());
    QVERIFY(!m_window->isVisible());
    // The status text still being another one shows that the run stopped before its counting walk,
    // not shortly after it began.
    QVERIFY(control<QLineEdit>("Text4")->text() != QStringLiteral("檔案計算中......"));
    QCOMPARE(control<FractionalProgressBar>("ProgressBar1")->fractionalValue(), 0.0);
    checkTheEarlierPageKept();
}

QTEST_MAIN(Form1RunTest)
#include "Form1RunTest.moc"
