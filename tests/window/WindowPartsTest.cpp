// The window's parts on their own: the progress bar's scale, the list models
// over real folders, the drive list's choices and the window's pictures.
#include "DriveList.h"
#include "FileListModel.h"
#include "FolderListModel.h"
#include "FractionalProgressBar.h"
#include "WindowPictures.h"
#include "WindowTestSupport.h"
#include "conversion/disk/DirectoryReader.h"
#include "conversion/FileView.h"
#include "conversion/FolderView.h"
#include "output/page/Glyphs.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace corvasel;

// Checks the window's parts without opening the main window. The progress bar and drive list are
// driven through their setters, the list models are filled from views over temporary folders and
// must keep their rows until refresh, and the pictures are tested pixel by pixel. The data
// functions feed rows to the tests of the same name, and each test builds its own objects, so none
// depends on another having run.
class WindowPartsTest : public QObject {
    Q_OBJECT

public:
    static void initMain() { PrepareWindowTestApplication(); }

private slots:
    void progressBarScale_data();
    void progressBarScale();
    void progressBarHeldDisplay();

    void folderListShowsAncestorsThenSubfolders();
    void folderListAtTheRoot();
    void folderListKeepsItsRowsUntilRefreshed();
    void fileListShowsTheFileViewsNames();

    void driveHolding_data();
    void driveHolding();
    void browsableDrivesStartWithTheRootAndHoldTheWorkingFolder();
    void driveListShowsADriveWithoutRaisingAChange();

    void windowPictures();
    void glyphPictureKeepsEveryPixel();
};

void WindowPartsTest::progressBarScale_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("filled");

    const int full = FractionalProgressBar::Steps;
    QTest::newRow("start of 0 … 100") << 0.0 << 100.0 << 0.0 << 0;
    QTest::newRow("half of 0 … 4") << 0.0 << 4.0 << 2.0 << full / 2;
    // The literal is a third of Steps when Steps is 10000 (3333.3 less its fraction), so this row
    // is tied to that value, unlike those written with full.
    QTest::newRow("one of three") << 0.0 << 3.0 << 1.0 << 3333;
    QTest::newRow("end of range") << 0.0 << 3.0 << 3.0 << full;
    QTest::newRow("fraction of a step range") << 0.5 << 1.5 << 1.0 << full / 2;
    // A range of no width would make the fraction 0 / 0, so the expected fill is fixed at empty.
    QTest::newRow("empty range 0 … 0 shows empty") << 0.0 << 0.0 << 0.0 << 0;
    // Plain arithmetic would give (3 - 5) / (1 - 5) = 0.5 and show a half-full bar; a reversed
    // range has to count as empty instead.
    QTest::newRow("reversed range shows empty") << 5.0 << 1.0 << 3.0 << 0;
    QTest::newRow("past the maximum stays full") << 0.0 << 3.0 << 4.0 << full;
    QTest::newRow("below the minimum stays empty") << 2.0 << 3.0 << 1.0 << 0;
}

void WindowPartsTest::progressBarScale()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, value);
    QFETCH(int, filled);

    QCOMPARE(FractionalProgressBar::FilledSteps(minimum, maximum, value), filled);

    FractionalProgressBar bar;
    bar.setRangeMaximum(maximum);
    bar.setRangeMinimum(minimum);
    bar.setFractionalValue(value);
    // The value is kept as given even outside the range: 4 in 0 … 3 reads back as 4 while the bar
    // stops at full.
    QCOMPARE(bar.fractionalValue(), value);
    QCOMPARE(bar.value(), filled);
    // The underlying QProgressBar keeps its range of 0 to Steps whatever fractional range is set;
    // only its value moves.
    QCOMPARE(bar.minimum(), 0);
    QCOMPARE(bar.maximum(), FractionalProgressBar::Steps);
}

void WindowPartsTest::progressBarHeldDisplay()
{
    FractionalProgressBar bar;
    // The minimum is left at its default, which has to be 0 for the value 5 to fill half of the
    // bar further down.
    bar.setRangeMaximum(10);
    bar.setDisplayHeld(true);
    bar.setFractionalValue(5);
    QCOMPARE(bar.fractionalValue(), 5.0);
    QCOMPARE(bar.value(), 0);
    // Shows the stored value once without ending the hold, so the 10 set next is stored but not
    // displayed.
    bar.showValue();
    QCOMPARE(bar.value(), FractionalProgressBar::Steps / 2);
    bar.setFractionalValue(10);
    QCOMPARE(bar.value(), FractionalProgressBar::Steps / 2);
    // Ending the hold brings the display up to the latest value by itself, with no further call to
    // showValue.
    bar.setDisplayHeld(false);
    QCOMPARE(bar.value(), FractionalProgressBar::Steps);
}

void WindowPartsTest::folderListShowsAncestorsThenSubfolders()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString top = temp.path() + "/top";
    // The names are picked for the order expected below: Alpha before beta needs case ignored, and
    // folder2 before folder10 needs digits compared as numbers. The hidden folder and the plain
    // file must not appear.
    MakeFolder(top + "/beta");
    MakeFolder(top + "/Alpha");
    MakeFolder(top + "/folder10");
    MakeFolder(top + "/folder2");
    MakeFolder(top + "/.hidden");
    WriteFile(top + "/file.txt");

    // Each object is built from those declared above it, and locals are destroyed in reverse, so
    // the reader and the views outlive the model.
    corvasel::DirectoryReader reader;
    corvasel::FileView files(reader);
    corvasel::FolderView folders(reader, files);
    folders.setPath(top.toStdString());
    FolderListModel model(folders);

    const QStringList ancestors = top.split('/', Qt::SkipEmptyParts);
    // One row per path part, one for the root and four subfolders. For /tmp/q/top that is 3 + 1 +
    // 4 = 8 rows.
    QCOMPARE(model.rowCount(), ancestors.size() + 1 + 4);
    QCOMPARE(model.index(0).data().toString(), QStringLiteral("/"));
    QCOMPARE(model.index(0).data(FolderListModel::PathRole).toString(), QStringLiteral("/"));
    for (int step = 0; step < ancestors.size(); ++step)
        QCOMPARE(model.index(step + 1).data().toString(), ancestors[step]);

    // Row 0 is the root, so the current folder's row equals the number of path parts: row 3 for
    // /tmp/q/top.
    const int current = static_cast<int>(ancestors.size());
    QCOMPARE(model.highlightedRow(), current);
    QCOMPARE(model.index(current).data(FolderListModel::PathRole).toString(), top);
    QCOMPARE(model.index(current).data(FolderListModel::EntryIndexRole).toLongLong(), -1);
    // Entry indexes count down from -1 at the current folder towards the root, which is -4 for a
    // current row of 3. Subfolders count up from 0, so the sign tells the two groups apart.
    QCOMPARE(model.index(0).data(FolderListModel::EntryIndexRole).toLongLong(), -(current + 1));

    QStringList subfolders;
    for (int row = current + 1; row < model.rowCount(); ++row)
        subfolders << model.index(row).data().toString();
    QCOMPARE(subfolders, QStringList({"Alpha", "beta", "folder2", "folder10"}));
    QCOMPARE(model.index(current + 1).data(FolderListModel::EntryIndexRole).toLongLong(), 0);
    QCOMPARE(model.index(current + 1).data(FolderListModel::PathRole).toString(), top + "/Alpha");

    // Indented one step per level; the subfolders one step below the current folder.
    for (int row = 0; row <= current; ++row)
        QCOMPARE(model.index(row).data(FolderListModel::IndentRole).toInt(), row);
    QCOMPARE(model.index(current + 1).data(FolderListModel::IndentRole).toInt(), current + 1);

    // Open folders above, closed folders below.
    const QIcon open = qvariant_cast<QIcon>(model.index(current).data(Qt::DecorationRole));
    const QIcon closed = qvariant_cast<QIcon>(model.index(current + 1).data(Qt::DecorationRole));
    QVERIFY(!open.isNull());
    QVERIFY(!closed.isNull());
    // QIcon has no equality operator, so the icons are rendered and their pixels compared.
    QVERIFY(open.pixmap(16).toImage() != closed.pixmap(16).toImage());

    QVERIFY(!model.index(model.rowCount()).data().isValid());
}

void WindowPartsTest::folderListAtTheRoot()
{
    corvasel::DirectoryReader reader;
    corvasel::FileView files(reader);
    corvasel::FolderView folders(reader, files);
    folders.setPath("/");
    FolderListModel model(folders);
    QCOMPARE(model.highlightedRow(), 0);
    QCOMPARE(model.index(0).data().toString(), QStringLiteral("/"));
    // What lies in the root differs between machines, so the expected count comes from the folder
    // view itself.
    QCOMPARE(model.rowCount(), 1 + static_cast<int>(folders.listCount()));
    if (folders.listCount() > 0) {
        const QString first = model.index(1).data(FolderListModel::PathRole).toString();
        // Joining the root and a name with another slash would give a path such as //usr; this
        // catches it.
        QVERIFY2(first.startsWith('/') && !first.startsWith("//"), qPrintable(first));
        QCOMPARE(model.index(1).data().toString(), first.mid(1));
    }
}

void WindowPartsTest::folderListKeepsItsRowsUntilRefreshed()
{
    QTemporaryDir temp;
    MakeFolder(temp.path() + "/a/inner1");
    MakeFolder(temp.path() + "/a/inner2");
    MakeFolder(temp.path() + "/b");

    corvasel::DirectoryReader reader;
    corvasel::FileView files(reader);
    corvasel::FolderView folders(reader, files);
    folders.setPath((temp.path() + "/a").toStdString());
    FolderListModel model(folders);
    const int rowsInA = model.rowCount();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // Moves the folder view only. The model holds its own copy of the rows, so it neither changes
    // nor signals until refresh.
    folders.setPath((temp.path() + "/b").toStdString());
    QCOMPARE(model.rowCount(), rowsInA);
    QCOMPARE(model.index(rowsInA - 1).data().toString(), QStringLiteral("inner2"));
    QCOMPARE(resets.count(), 0);

    model.refresh();
    QCOMPARE(resets.count(), 1);
    // Both folders lie at the same depth and b has no subfolders, so exactly the rows of inner1
    // and inner2 go.
    QCOMPARE(model.rowCount(), rowsInA - 2);
    QCOMPARE(model.index(model.highlightedRow()).data().toString(), QStringLiteral("b"));
}

void WindowPartsTest::fileListShowsTheFileViewsNames()
{
    QTemporaryDir temp;
    WriteFile(temp.path() + "/file10.txt");
    WriteFile(temp.path() + "/file2.txt");
    WriteFile(temp.path() + "/notes.md");
    WriteFile(temp.path() + "/中文.txt");

    corvasel::DirectoryReader reader;
    corvasel::FileView files(reader);
    files.setPath(temp.path().toStdString());
    FileListModel model(files);
    QCOMPARE(model.names(), QStringList({"file2.txt", "file10.txt", "notes.md", "中文.txt"}));
    QCOMPARE(model.index(3).data().toString(), QStringLiteral("中文.txt"));

    files.setPattern("*.txt");
    QCOMPARE(model.rowCount(), 4); // a copy, until refreshed
    model.refresh();
    QCOMPARE(model.names(), QStringList({"file2.txt", "file10.txt", "中文.txt"}));
    // Three names are left in rows 0 to 2, so row 3, valid before the refresh, now yields no data.
    QVERIFY(!model.index(3).data().isValid());
}

void WindowPartsTest::driveHolding_data()
{
    QTest::addColumn<QStringList>("drives");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("holding");

    // One drive's path is the beginning of another's, so a bare prefix comparison would put
    // /media/usb2/x on /media/usb.
    const QStringList drives{"/", "/media/usb", "/media/usb2", "/run/media/me/CARD"};
    QTest::newRow("plain folder") << drives << "/home/me/docs"
                                  << "/";
    QTest::newRow("the root") << drives << "/"
                              << "/";
    QTest::newRow("a drive's root") << drives << "/media/usb"
                                    << "/media/usb";
    QTest::newRow("below a drive") << drives << "/media/usb/photos/2023"
                                   << "/media/usb";
    QTest::newRow("similar name is another drive") << drives << "/media/usb2/x"
                                                   << "/media/usb2";
    QTest::newRow("prefix without a slash is not inside") << drives << "/media/usbstick"
                                                          << "/";
    // All three drives hold this path; the longest root has to win, not the first match.
    QTest::newRow("nested mount wins") << QStringList{"/", "/work", "/work/data"} << "/work/data/a"
                                       << "/work/data";
    // QString compares null and empty as equal, so this asks only for an empty result.
    QTest::newRow("no drives") << QStringList{} << "/anything" << QString();
}

void WindowPartsTest::driveHolding()
{
    QFETCH(QStringList, drives);
    QFETCH(QString, path);
    QFETCH(QString, holding);
    QCOMPARE(DriveList::DriveHolding(drives, path), holding);
}

void WindowPartsTest::browsableDrivesStartWithTheRootAndHoldTheWorkingFolder()
{
    const QStringList drives = DriveList::BrowsableDrives(QDir::currentPath());
    QVERIFY(!drives.isEmpty());
    QCOMPARE(drives.first(), QStringLiteral("/"));
    // A set drops duplicates, so equal sizes mean that no drive is listed twice.
    QCOMPARE(QSet<QString>(drives.begin(), drives.end()).size(), drives.size());
    for (const QString& root : drives)
        QVERIFY2(QFileInfo(root).isDir(), qPrintable(root));
    // The drive holding the working folder is among them.
    const QString workingRoot = QStorageInfo(QDir::currentPath()).rootPath();
    QVERIFY2(drives.contains(workingRoot), qPrintable(workingRoot));
}

void WindowPartsTest::driveListShowsADriveWithoutRaisingAChange()
{
    DriveList list;
    list.setDrives({"/", "/media/usb"});
    QCOMPARE(list.drives(), QStringList({"/", "/media/usb"}));
    // Connected after setDrives, so changes raised while the list is filled are not counted.
    QSignalSpy changes(&list, &QComboBox::currentIndexChanged);
    list.showDriveHolding("/media/usb/photos");
    QCOMPARE(list.currentRoot(), QStringLiteral("/media/usb"));
    list.showDriveHolding("/home");
    QCOMPARE(list.currentRoot(), QStringLiteral("/"));
    QCOMPARE(changes.count(), 0);
    // The index stands at 0 after /home, so this is a real change and must signal. It also shows
    // that showDriveHolding has not left the signals blocked.
    list.setCurrentIndex(1);
    QCOMPARE(changes.count(), 1);
}

namespace {

int AlphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

} // namespace

void WindowPartsTest::windowPictures()
{
    const QImage icon = WindowIcon().pixmap(32).toImage();
    QCOMPARE(icon.size(), QSize(32, 32));
    // Read straight from the resource, so the colours counted are the file's own and not those of
    // a converted pixmap.
    QImage iconFile(QStringLiteral(":/window/corvasel-icon.png"));
    QCOMPARE(iconFile.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            colours.insert(iconFile.pixel(x, y));
    QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size())));

    // Pairs each frame with its exact pixel size, from which the sample points below are worked
    // out.
    const struct {
        QImage picture;
        QSize size;
    } frames[] = {{LeftColumnFrame().toImage(), QSize(246, 507)}, {RightColumnFrame().toImage(), QSize(360, 512)}};
    for (const auto& frame : frames) {
        QCOMPARE(frame.picture.size(), frame.size);
        const int w = frame.size.width();
        const int h = frame.size.height();
        // A border along all four edges, a transparent middle.
        QCOMPARE(AlphaAt(frame.picture, w / 2, 2), 255);
        // The last row is h - 1, so h - 3 lies as far in from the bottom as row 2 does from the
        // top. For the left frame the point is (123, 504).
        QCOMPARE(AlphaAt(frame.picture, w / 2, h - 3), 255);
        QCOMPARE(AlphaAt(frame.picture, 2, h / 2), 255);
        QCOMPARE(AlphaAt(frame.picture, w - 3, h / 2), 255);
        QCOMPARE(AlphaAt(frame.picture, w / 2, h / 2), 0);
        // Close to the corner but already clear, so the border must be thinner than this there.
        QCOMPARE(AlphaAt(frame.picture, 12, 12), 0);
    }
    // Halfway along the top border, as 123 is half of 246. The colour is tested by ranges, so
    // small changes of shade pass.
    const QColor orange = LeftColumnFrame().toImage().pixelColor(123, 3);
    QVERIFY2(orange.red() > 200 && orange.green() > 100 && orange.green() < 180 && orange.blue() < 100, qPrintable(orange.name()));
    // The same spot on the right frame, 180 being half of 360; green must be the strongest
    // channel.
    const QColor green = RightColumnFrame().toImage().pixelColor(180, 3);
    QVERIFY2(green.green() > 200 && green.red() < green.green() && green.blue() < green.green(), qPrintable(green.name()));
}

void WindowPartsTest::glyphPictureKeepsEveryPixel()
{
    for (const corvasel::Glyph& glyph : corvasel::GlyphFiles()) {
        const QImage image = PictureImage(glyph.picture);
        QCOMPARE(image.size(), QSize(corvasel::GlyphWidth, corvasel::GlyphHeight));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const corvasel::Rgb pixel = glyph.picture.at(x, y);
                // qRgb sets alpha to 255, so this also requires each pixel to be opaque.
                QCOMPARE(image.pixel(x, y), qRgb(pixel.r, pixel.g, pixel.b));
            }
        }
    }
}

QTEST_MAIN(WindowPartsTest)
#include "WindowPartsTest.moc"
