// The preview hands followed links to the desktop and stays on its page,
// whether the page follows a link in place or asks for a new window.
#include "PreviewPage.h"
#include "WindowTestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEngineView>
#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace corvasel;

// Drives PreviewPage in a real web view: a script clicks a link or opens a window, and the page
// must emit externalLinkRequested once with the target while its own document stays put. A
// separate test compares LocalFileUrl's encoded result for awkward paths. Qt Test runs
// initTestCase first, which writes the page and its URL into the members the later tests read.
class PreviewPageTest : public QObject {
    Q_OBJECT

public:
    static void initMain() { PrepareWindowTestApplication(); }

private slots:
    void initTestCase();
    void followedLinksGoToTheDesktop_data();
    void followedLinksGoToTheDesktop();
    void localFileUrlKeepsThePathsBytes();

private:
    QTemporaryDir m_temp;
    QUrl m_pageUrl;
};

void PreviewPageTest::initTestCase()
{
    QVERIFY(m_temp.isValid());
    const QString page = m_temp.path() + "/page.html";
    WriteFile(page, R"(<html><body>
<a id="newWindow" href="file:///files/a%20b.txt" target="_blank">new window</a>
<a id="inPlace" href="file:///files/c.txt">in place</a>
</body></html>)");
    m_pageUrl = QUrl::fromLocalFile(page);
}

void PreviewPageTest::followedLinksGoToTheDesktop_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QUrl>("opened");

    QTest::newRow("link into a new window") << "document.getElementById('newWindow').click()" << QUrl("file:///files/a%20b.txt");
    QTest::newRow("link in place") << "document.getElementById('inPlace').click()" << QUrl("file:///files/c.txt");
    QTest::newRow("script opening a window") << "window.open('file:///files/d.txt')" << QUrl("file:///files/d.txt");
}

void PreviewPageTest::followedLinksGoToTheDesktop()
{
    QFETCH(QString, script);
    QFETCH(QUrl, opened);

    QWebEngineView view;
    // The view is the page's QObject parent and deletes it; setPage alone takes no ownership.
    auto* page = new PreviewPage(&view);
    view.setPage(page);
    view.resize(400, 300);
    view.show();
    // Connected before load, so that the signal cannot fire unseen.
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    view.load(m_pageUrl);
    QVERIFY(loaded.wait(30000));
    QCOMPARE(loaded.first().first().toBool(), true);

    // Created after the page has loaded, so only requests caused by the script are counted.
    QSignalSpy requested(page, &PreviewPage::externalLinkRequested);
    page->runJavaScript(script);
    // runJavaScript returns at once, so the request is polled for while the event loop runs.
    QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 1, 15000);
    QCOMPARE(requested.first().first().toUrl(), opened);

    // The preview still shows its page, in the view and in the document.
    QCOMPARE(page->url(), m_pageUrl);
    QString location;
    page->runJavaScript(QStringLiteral("document.location.href"), [&location](const QVariant& result) { location = result.toString(); });
    QTRY_VERIFY_WITH_TIMEOUT(!location.isEmpty(), 15000);
    QCOMPARE(QUrl(location), m_pageUrl);
    // Counted again after the script round trip above, which gives a second request for the same
    // click time to show up.
    QCOMPARE(requested.count(), 1);
}

void PreviewPageTest::localFileUrlKeepsThePathsBytes()
{
    namespace fs = std::filesystem;
    const std::string root = m_temp.path().toStdString();
    const QByteArray encodedRoot = QByteArray::fromStdString(root).toPercentEncoding("/");
    fs::create_directories(root + "/x/y");
    fs::create_directories(root + "/bad\xFFname");
    // The file system resolves link/.. to x, while dropping the two names as text leads to the
    // root. Both hold a p.html, so only the URL tells the two readings apart.
    fs::create_directory_symlink(root + "/x/y", root + "/link");
    for (const char* page : {"/x/y/p.html", "/x/p.html", "/p.html", "/bad\xFFname/p.html", "/a b%#?.html"})
        std::ofstream(root + page) << "x";

    // The working folder belongs to the whole process, and a failing QCOMPARE returns early; the
    // destructor restores it on either way out.
    struct BackWhenDone {
        fs::path previous = fs::current_path();
        ~BackWhenDone() { fs::current_path(previous); }
    } back;
    fs::current_path(root + "/x");
    const QList<QPair<std::string, QByteArray>> cases{
        {root + "/p.html", "/p.html"},
        {"y/p.html", "/x/y/p.html"},                          // relative to the working folder
        {"./y/../p.html", "/x/p.html"},                       // dots taken out as a browser does
        {root + "/bad\xFFname/p.html", "/bad%FFname/p.html"}, // bytes that are no UTF-8
        {root + "/a b%#?.html", "/a%20b%25%23%3F.html"},      // what a URL reads as syntax
        {root + "/link/p.html", "/link/p.html"},              // a link stays as written
        {root + "/link/../p.html", "/x/p.html"},              // where ".." after a link leads
    };
    for (const auto& [path, expected] : cases) {
        const QUrl url = PreviewPage::LocalFileUrl(path);
        // Compared as encoded bytes, so that %FF and the escaped %, # and ? are checked exactly as
        // written.
        QCOMPARE(url.toEncoded(), "file://" + encodedRoot + expected);
        QVERIFY(url.isValid());
    }
}

QTEST_MAIN(PreviewPageTest)
#include "PreviewPageTest.moc"
