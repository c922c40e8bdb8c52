// Form1 as it opens: the window, every control's text, place, font, colours
// and state, the switches' labels, stacking and the Tab order.
#include "CompactLabel.h"
#include "Form1.h"
#include "FractionalProgressBar.h"
#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QtTest>

using namespace corvasel;

namespace {

// Tries one widget class after another, since Qt has no common text() for them. Check boxes and
// push buttons both come in through QAbstractButton.
QString TextOf(QWidget* control)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* box = qobject_cast<QLineEdit*>(control))
        return box->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* frame = qobject_cast<QGroupBox*>(control))
        return frame->title();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    // Marks a control of another kind and so differs from the empty text of an empty box.
    // everyCharacterHasItsGlyph filters by this very string, so the two must change together.
    return QStringLiteral("<no text>");
}

// The characters a face must draw itself; blanks need no glyph.
QList<char32_t> Characters(const QString& text)
{
    QList<char32_t> characters;
    // toUcs4 joins surrogate pairs, so a character beyond U+FFFF is looked up once as itself and
    // not as two halves that no font has.
    for (const char32_t c : text.toUcs4())
        if (!QChar::isSpace(c))
            characters.append(c);
    return characters;
}

} // namespace

// init builds a new window for each test and data row but does not show it. Geometry, palettes,
// fonts and texts can be read from a window that is not shown; tests about visibility, clicks,
// pixels or focus show it themselves first.
class Form1LayoutTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void theWindow();
    void startingTexts_data();
    void startingTexts();
    void depthChoices();
    void placesAndSizes_data();
    void placesAndSizes();
    void startingStates_data();
    void startingStates();
    void fonts_data();
    void fonts();
    void everyCharacterHasItsGlyph();
    void colours();
    void textsFitTheirControls();
    void switchesAreBoxesWithTheirCaptionsBeside();
    void clickingACaptionDoesNothing();
    void label13LiesBelowTheFrame();
    void stacking();
    void waitNoticeCoversThePrompt();
    void tabOrder();
};

// One subfolder and one file give both lists something to hold while the window opens.
void Form1LayoutTest::init()
{
    QVERIFY(makeTemporaryFolder());
    MakeFolder(m_temp->path() + "/top/sub");
    WriteFile(m_temp->path() + "/top/a.txt");
    openWindowIn(m_temp->path() + "/top");
}

void Form1LayoutTest::cleanup() { closeWindow(); }

void Form1LayoutTest::theWindow()
{
    Form1& window = *m_window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Corvasel"));
    QVERIFY(!window.windowIcon().isNull());
    // Size, minimum and maximum are equal, which is what keeps the window from being resized.
    QCOMPARE(window.size(), QSize(722, 580));
    QCOMPARE(window.minimumSize(), QSize(722, 580));
    QCOMPARE(window.maximumSize(), QSize(722, 580));
    // The main screen need not begin at (0, 0). With its corner at (1920, 0), for example, the
    // window belongs at (1996, 41) and the difference is still (76, 41).
    const QPoint screenCorner = QGuiApplication::primaryScreen()->geometry().topLeft();
    QCOMPARE(window.geometry().topLeft() - screenCorner, QPoint(76, 41));

    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);
}

// The names are the controls' object names, by which the test finds them. Text3 has its text from
// the start although it is hidden, and Label13 carries the same text as Label16 but is never
// shown.
void Form1LayoutTest::startingTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    const QList<QPair<const char*, QString>> texts{
        {"Label1", "請選擇要製作Hyperlink的資料夾:"},
        {"Label10", "您的存檔路徑:"},
        {"Text9", ""},
        {"Label17", "要處理的Folder層數:"},
        {"Combo1", "不限"},
        {"Label4", "請選擇要轉成HTML List的資料夾............."},
        {"Text3", "資料處理中,請稍候"},
        {"Text4", "轉換中的檔案名稱"},
        {"Command1", "轉換--->"},
        {"Frame1", "屬性設定"},
        {"Label11", "顯示系統檔"},
        {"Label12", "顯示唯讀檔"},
        {"Label16", "顯示保護檔"},
        {"Label14", "顯示隱藏檔"},
        {"Label15", "轉相對路徑"},
        {"Label13", "顯示保護檔"},
        {"Label5", "File Filter:"},
        {"Text5", "*.*"},
        {"Command3", "重新轉換"},
        {"Command2", "結束"},
        {"Label2", "請輸入要儲存的檔名(不用輸入副檔名):"},
        {"Text2", ""},
        {"Label3", "網頁預覽:"},
        {"Label7", "目前進度:"},
        {"Label8", "0"},
        {"Label9", "%"},
    };
    // The control's name doubles as the row's tag, so a failure names the control and one row can
    // be run alone.
    for (const auto& [name, text] : texts)
        QTest::newRow(name) << QString::fromLatin1(name) << text;
}

void Form1LayoutTest::startingTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QWidget* control = m_window->findChild<QWidget*>(name);
    // Without this check a missing control would come out of TextOf as "<no text>" and read like a
    // wrong caption.
    QVERIFY(control);
    QCOMPARE(TextOf(control), text);
}

void Form1LayoutTest::depthChoices()
{
    auto* combo = ControlOf<QComboBox>(*m_window, "Combo1");
    QVERIFY(combo->isEditable());
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, QStringList({"不限", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    QCOMPARE(combo->currentText(), QStringLiteral("不限"));
    // The entry "不限" sets no bound a person would meet, but it is still a number: a limit of 9999.
    QCOMPARE(m_window->host().depthChoice().limit(), std::int64_t(9999));

    // A typed depth is read as typed and does not join the list.
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("3"), Qt::NoModifier);
    // The "3" was typed beside whatever the field held; selecting everything makes the next keys
    // replace it all.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("2.9"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    // The fraction is cut off, not rounded: "2.9" gives 2, not 3.
    QCOMPARE(m_window->host().depthChoice().limit(), std::int64_t(2));
    // An editable QComboBox by default adds typed text to its list on Return. Eleven entries, "不限"
    // and 1 to 10, show that this one does not.
    QCOMPARE(combo->count(), 11);
}

// Each rectangle is x, y, width and height within the control's parent.
void Form1LayoutTest::placesAndSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");

    // Twips ÷ 15; controls inside Frame1 are placed relative to it.
    QTest::newRow("Drive1") << "Drive1" << QRect(8, 48, 225, 20);
    QTest::newRow("Dir1") << "Dir1" << QRect(8, 80, 225, 230);
    QTest::newRow("File1") << "File1" << QRect(8, 320, 225, 222);
    QTest::newRow("Text9") << "Text9" << QRect(248, 80, 105, 25);
    QTest::newRow("Combo1") << "Combo1" << QRect(248, 136, 105, 20);
    // Same corner as Label4 below: the two share one place, and waitNoticeCoversThePrompt checks
    // that this one hides the other.
    QTest::newRow("Text3") << "Text3" << QRect(248, 168, 105, 25);
    QTest::newRow("Text4") << "Text4" << QRect(248, 208, 105, 25);
    QTest::newRow("Command1") << "Command1" << QRect(272, 248, 57, 57);
    QTest::newRow("Frame1") << "Frame1" << QRect(248, 320, 105, 105);
    QTest::newRow("Text5") << "Text5" << QRect(248, 448, 105, 25);
    QTest::newRow("Command3") << "Command3" << QRect(272, 480, 57, 25);
    QTest::newRow("Command2") << "Command2" << QRect(272, 520, 57, 25);
    QTest::newRow("Text2") << "Text2" << QRect(360, 48, 345, 25);
    QTest::newRow("WebBrowser1") << "WebBrowser1" << QRect(360, 104, 353, 441);
    QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(64, 560, 265, 17);
    // This picture spans the area of Drive1, Dir1 and File1, and Image10 that of Text2 and
    // WebBrowser1. What overlaps here is kept in view by the order that stacking() checks.
    QTest::newRow("Image9") << "Image9" << QRect(0, 40, 246, 517);
    QTest::newRow("Image10") << "Image10" << QRect(352, 40, 368, 520);
    QTest::newRow("Image1") << "Image1" << QRect(440, 80, 16, 22);
    QTest::newRow("Image8") << "Image8" << QRect(552, 80, 16, 22);
    QTest::newRow("Text10") << "Text10" << QRect(320, 72, 25, 25);
    QTest::newRow("RichTextBox1") << "RichTextBox1" << QRect(256, 72, 41, 33);
    // Labels keep their corner; their boxes may only grow to hold their text.
    QTest::newRow("Label1") << "Label1" << QRect(16, 16, 233, 17);
    QTest::newRow("Label2") << "Label2" << QRect(360, 16, 345, 17);
    QTest::newRow("Label4") << "Label4" << QRect(248, 168, 113, 25);
    // Frame1 stands at (248, 320), so (24, 19) inside it is (272, 339) in the window.
    QTest::newRow("Label11 in Frame1") << "Label11" << QRect(24, 19, 73, 17);
    // Lowest of the captions in view: it ends at 84 + 17 = 101, inside the frame's height of 105.
    QTest::newRow("Label15 in Frame1") << "Label15" << QRect(24, 84, 73, 17);
    QTest::newRow("Label7") << "Label7" << QRect(8, 560, 57, 17);
}

void Form1LayoutTest::placesAndSizes()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QWidget* control = m_window->findChild<QWidget*>(name);
    QVERIFY(control);
    const QRect actual = control->geometry();
    // The pictures are QLabels as well, but they hold no text to make room for, so they are held
    // to their exact size like the other controls.
    if (qobject_cast<QLabel*>(control) && !name.startsWith("Image")) {
        QCOMPARE(actual.topLeft(), geometry.topLeft());
        // Label1, given as 233 × 17, passes at 240 × 18 and fails at 232 × 17.
        QVERIFY2(actual.width() >= geometry.width() && actual.height() >= geometry.height(),
                 qPrintable(QStringLiteral("%1 × %2").arg(actual.width()).arg(actual.height())));
    } else {
        QCOMPARE(actual, geometry);
    }
}

void Form1LayoutTest::startingStates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("enabled");
    // An int and not a bool, because it has three cases: 1 read-only, 0 editable, −1 no such state
    // to check.
    QTest::addColumn<int>("locked"); // -1: not a text box

    QTest::newRow("Drive1") << "Drive1" << true << true << -1;
    QTest::newRow("Dir1") << "Dir1" << true << true << -1;
    QTest::newRow("File1") << "File1" << true << true << -1;
    QTest::newRow("Text9 locked") << "Text9" << true << true << 1;
    QTest::newRow("Combo1") << "Combo1" << true << true << -1;
    // Hidden but enabled: the two are separate states, and the row for Command3 has them the other
    // way round.
    QTest::newRow("Text3 hidden, locked") << "Text3" << false << true << 1;
    QTest::newRow("Text4 locked") << "Text4" << true << true << 1;
    QTest::newRow("Command1") << "Command1" << true << true << -1;
    QTest::newRow("Frame1") << "Frame1" << true << true << -1;
    QTest::newRow("Text5 editable") << "Text5" << true << true << 0;
    QTest::newRow("Command3 disabled") << "Command3" << true << false << -1;
    QTest::newRow("Command2") << "Command2" << true << true << -1;
    QTest::newRow("Text2 editable") << "Text2" << true << true << 0;
    QTest::newRow("WebBrowser1 hidden") << "WebBrowser1" << false << true << -1;
    QTest::newRow("ProgressBar1") << "ProgressBar1" << true << true << -1;
    QTest::newRow("Label13 never shows") << "Label13" << false << true << -1;
    QTest::newRow("RichTextBox1 hidden") << "RichTextBox1" << false << true << -1;
    QTest::newRow("Text10 hidden") << "Text10" << false << true << -1;
    QTest::newRow("Image1 hidden") << "Image1" << false << true << -1;
    QTest::newRow("Image8 hidden") << "Image8" << false << true << -1;
    QTest::newRow("Image9") << "Image9" << true << true << -1;
    QTest::newRow("Image10") << "Image10" << true << true << -1;
}

void Form1LayoutTest::startingStates()
{
    QFETCH(QString, name);
    QFETCH(bool, shown);
    QFETCH(bool, enabled);
    QFETCH(int, locked);

    // isVisible() is false for any child of a window not yet shown, so without this the rows that
    // expect a visible control would fail.
    m_window->show();
    QWidget* control = m_window->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->isVisible(), shown);
    QCOMPARE(control->isEnabled(), enabled);
    if (locked >= 0)
        QCOMPARE(ControlOf<QLineEdit>(*m_window, qPrintable(name))->isReadOnly(), locked == 1);

    // At load nothing has been counted and the bar stands at 0 of 0 … 100.
    QCOMPARE(m_window->conversion().FileTotal(), 0);
    auto* bar = ControlOf<FractionalProgressBar>(*m_window, "ProgressBar1");
    QCOMPARE(bar->fractionalValue(), 0.0);
    QCOMPARE(bar->rangeMinimum(), 0.0);
    QCOMPARE(bar->rangeMaximum(), 100.0);
    QVERIFY(!bar->isTextVisible());
    // The window's own focusWidget() names the child that would take the keys even while the
    // window is not active, so no activation has to be awaited here.
    QCOMPARE(m_window->focusWidget(), ControlOf<QWidget>(*m_window, "Drive1"));
}

void Form1LayoutTest::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("points");

    QTest::newRow("Label1") << "Label1" << 12.0;
    QTest::newRow("Label2") << "Label2" << 12.0;
    QTest::newRow("Label17") << "Label17" << 8.25;
    QTest::newRow("Label11") << "Label11" << 8.25;
    QTest::newRow("Label12") << "Label12" << 8.25;
    QTest::newRow("Label16") << "Label16" << 8.25;
    QTest::newRow("Label14") << "Label14" << 8.25;
    QTest::newRow("Label15") << "Label15" << 8.25;
}

void Form1LayoutTest::fonts()
{
    QFETCH(QString, name);
    QFETCH(double, points);
    auto* label = m_window->findChild<QLabel*>(name);
    QVERIFY(label);
    // QFontInfo tells which font was really found, not which was asked for, so a missing font that
    // Qt replaced with another is noticed.
    const QFontInfo face(label->font());
    // The start "Noto S" lets both the Sans and the Serif family pass; "CJK TC" asks for the
    // Traditional Chinese one.
    QVERIFY2(face.family().startsWith("Noto S") && face.family().contains("CJK TC"), qPrintable(face.family()));
    // The size comes from the label's QFont, that is, the size requested.
    QCOMPARE(label->font().pointSizeF(), points);

    const QFontInfo attribution(ControlOf<QLabel>(*m_window, "Label6")->font());
    QVERIFY(attribution.italic());
    // Label6 is the exception among the labels checked here: an italic face that must not be a CJK
    // one.
    QVERIFY2(!attribution.family().contains("CJK"), qPrintable(attribution.family()));
    QCOMPARE(ControlOf<QLabel>(*m_window, "Label6")->font().pointSizeF(), 11.25);
    QVERIFY(ControlOf<QLabel>(*m_window, "Label6")->alignment() & Qt::AlignRight);
    QVERIFY(!ControlOf<QLabel>(*m_window, "Label6")->text().isEmpty());
}

void Form1LayoutTest::everyCharacterHasItsGlyph()
{
    // Each text is drawn by its own face, with no character left to chance.
    QList<QWidget*> controls;
    // findChildren also returns the unnamed helper widgets inside Qt's own controls, so only named
    // ones with a text of some kind are kept. An empty box stays in the list but has no characters
    // to check.
    for (QWidget* control : m_window->findChildren<QWidget*>()) {
        if (!control->objectName().isEmpty() && !TextOf(control).startsWith("<no text>"))
            controls.append(control);
    }
    // Keeps the loop below from passing on a list that came out empty or too short.
    QVERIFY(controls.size() > 25);
    for (QWidget* control : controls) {
        // A QRawFont is one single face. Ordinary drawing would quietly borrow a missing character
        // from another font; asking the raw face shows that it is missing.
        const QRawFont face = QRawFont::fromFont(control->font());
        QVERIFY2(face.isValid(), qPrintable(control->objectName()));
        // "不限" is checked as U+4E0D and U+9650. A failure names the control, the code in at least
        // four hex digits and the face.
        for (const char32_t c : Characters(TextOf(control)))
            QVERIFY2(
                face.supportsCharacter(c),
                qPrintable(
                    QStringLiteral("%1: U+%2 in %3").arg(control->objectName()).arg(quint32(c), 4, 16, QLatin1Char('0')).arg(face.familyName())));
    }
}

void Form1LayoutTest::colours()
{
    auto* saveFolder = ControlOf<QLineEdit>(*m_window, "Text9");
    // Base is the ground behind a text box's text. The colours are read from the palette, so the
    // window need not be shown.
    QCOMPARE(saveFolder->palette().color(QPalette::Base), QColor(0, 0, 0));
    QCOMPARE(saveFolder->palette().color(QPalette::Text), QColor(255, 255, 0));
    QCOMPARE(ControlOf<QLabel>(*m_window, "Label4")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(ControlOf<QLabel>(*m_window, "Label15")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The box has the same red as Label15, the caption that goes with it.
    QCOMPARE(ControlOf<QCheckBox>(*m_window, "Check5")->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
}

void Form1LayoutTest::textsFitTheirControls()
{
    for (QLabel* label : m_window->findChildren<QLabel*>()) {
        // Label13 lies outside the frame and never shows, so its fit does not matter. Labels
        // without text, such as pictures, have nothing to measure.
        if (label->text().isEmpty() || label->objectName() == "Label13")
            continue;
        const QString name = label->objectName();
        if (auto* compact = qobject_cast<CompactLabel*>(label)) {
            // The height its text needs at the present width is compared with the height it has,
            // so a text broken over several lines is judged as a whole.
            QVERIFY2(compact->heightForWidth(compact->width()) <= compact->height(), qPrintable(name));
            continue;
        }
        // Other labels are measured as one line, in both directions.
        const QFontMetrics metrics(label->font());
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(), qPrintable(name));
        QVERIFY2(metrics.height() <= label->height(), qPrintable(name));
    }
    // Hidden boxes are found too, so the notice in Text3 is measured although it does not show
    // yet.
    for (QLineEdit* box : m_window->findChildren<QLineEdit*>()) {
        if (box->text().isEmpty())
            continue;
        QStyleOptionFrame option;
        option.initFrom(box);
        // The room inside the frame depends on the style and the frame's width. initFrom does not
        // fill in that width, so it is asked for separately.
        option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        const QRect room = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
        const int margins = 2 * 2; // QLineEdit's own horizontal margin
        // If the style leaves 101 pixels inside the frame, for example, the text may take 101 − 4
        // = 97.
        QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) <= room.width() - margins, qPrintable(box->objectName() + ": " + box->text()));
        QVERIFY2(box->fontMetrics().height() <= room.height(), qPrintable(box->objectName()));
    }
    for (QPushButton* button : m_window->findChildren<QPushButton*>()) {
        // Buttons without a name are not Form1's own and are passed over.
        if (button->objectName().isEmpty())
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= room.width(), qPrintable(button->objectName()));
    }
    auto* combo = ControlOf<QComboBox>(*m_window, "Combo1");
    // All choices are measured, not just the one shown, as each may end up in the field.
    for (int i = 0; i < combo->count(); ++i)
        QVERIFY(combo->fontMetrics().horizontalAdvance(combo->itemText(i)) <= combo->lineEdit()->width());
    auto* frame = ControlOf<QGroupBox>(*m_window, "Frame1");
    QVERIFY(frame->fontMetrics().horizontalAdvance(frame->title()) < frame->width());
}

void Form1LayoutTest::switchesAreBoxesWithTheirCaptionsBeside()
{
    // The numbers do not run in step: Check3 goes with Label16 and Check4 with Label14.
    const QList<QPair<const char*, const char*>> pairs{
        {"Check1", "Label11"}, {"Check2", "Label12"}, {"Check3", "Label16"}, {"Check4", "Label14"}, {"Check5", "Label15"}};
    auto* frame = ControlOf<QGroupBox>(*m_window, "Frame1");
    for (const auto& [boxName, labelName] : pairs) {
        auto* box = ControlOf<QCheckBox>(*m_window, boxName);
        auto* label = ControlOf<QLabel>(*m_window, labelName);
        // A shared parent also makes the two geometries below comparable, since each is relative
        // to its parent.
        QCOMPARE(box->parentWidget(), frame);
        QCOMPARE(label->parentWidget(), frame);
        QVERIFY2(box->text().isEmpty(), boxName);
        // The box itself has no text, so the accessible name is what tells a screen reader its
        // purpose.
        QCOMPARE(box->accessibleName(), label->text());
        QVERIFY(!box->isChecked());
        QVERIFY2(box->geometry().right() < label->geometry().left(), boxName);
        // Without a buddy the caption cannot pass the focus on to the box through a shortcut key.
        QVERIFY(label->buddy() == nullptr);
    }
}

void Form1LayoutTest::clickingACaptionDoesNothing()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto* box = ControlOf<QCheckBox>(*m_window, "Check4");
    auto* caption = ControlOf<QLabel>(*m_window, "Label14");
    // This click must reach the caption and change neither the box nor the file view's switch.
    QTest::mouseClick(caption, Qt::LeftButton, {}, caption->rect().center());
    QVERIFY(!box->isChecked());
    QVERIFY(!m_window->host().fileView().switches().hidden);
    // The same kind of click on the box does work, which shows that the first one was not without
    // effect merely because clicks get lost.
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QVERIFY(box->isChecked());
    QVERIFY(m_window->host().fileView().switches().hidden);
}

void Form1LayoutTest::label13LiesBelowTheFrame()
{
    auto* label = ControlOf<QLabel>(*m_window, "Label13");
    auto* frame = ControlOf<QGroupBox>(*m_window, "Frame1");
    QCOMPARE(label->parentWidget(), frame);
    // At 5239 the label lies far beyond the frame's height of 105, so the frame would cut it off
    // even if it were shown.
    QCOMPARE(label->geometry().topLeft(), QPoint(24, 5239));
    QVERIFY(label->geometry().top() > frame->height());
    m_window->show();
    // isVisible() takes no account of being cut off by the parent, so false here means that the
    // label itself is hidden.
    QVERIFY(!label->isVisible());
}

void Form1LayoutTest::stacking()
{
    // Later children lie above earlier ones.
    const QObjectList order = m_window->children();
    // Works for direct children of the window only: a control inside Frame1 is not in the list and
    // would give −1.
    const auto levelOf = [&](const char* name) { return order.indexOf(ControlOf<QWidget>(*m_window, name)); };
    // A picture above its labels would paint over them.
    for (const char* picture : {"Image9", "Image10"}) {
        for (const char* label : {"Label1", "Label4", "Label7", "Label8", "Label6"})
            QVERIFY2(levelOf(picture) < levelOf(label), picture);
    }
    // Where a label and a control overlap, the control wins; for Label4 under Text3 this is what
    // lets the notice hide the prompt.
    for (const char* label : {"Label1", "Label4", "Label10", "Label3", "Label7", "Label6"}) {
        for (const char* control :
             {"Drive1", "Dir1", "File1", "Text3", "Text9", "Combo1", "Frame1", "Text2", "WebBrowser1", "ProgressBar1", "Command1"})
            QVERIFY2(levelOf(label) < levelOf(control), qPrintable(QStringLiteral("%1 %2").arg(label, control)));
    }
}

namespace {

// Counts pixels of a clear blue. Pure blue (0, 0, 255) counts; white fails by its red and green,
// and so does a glyph's pale edge such as (128, 128, 255). The area must lie within the image.
int BluePixels(const QImage& image, const QRect& area)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside the area, hence <= and not
    // <.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.blue() > 150 && pixel.red() < 110 && pixel.green() < 110)
                ++count;
        }
    }
    return count;
}

} // namespace

void Form1LayoutTest::waitNoticeCoversThePrompt()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto* prompt = ControlOf<QLabel>(*m_window, "Label4");
    auto* notice = ControlOf<QLineEdit>(*m_window, "Text3");
    // Where the prompt is drawn, and a margin around it.
    const QRect area = prompt->geometry().adjusted(-2, -2, 2, 2);

    // Shows that the prompt's blue can be seen here before the notice appears; without it the zero
    // below would also pass for a prompt never drawn.
    QVERIFY(BluePixels(m_window->grab().toImage(), area) > 50);
    notice->show();
    // Label4 is at least 113 wide and Text3 105, so the prompt's box reaches out beside the
    // notice. Zero therefore means that no blue letter sticks out there, and that the notice's own
    // text is not blue.
    QCOMPARE(BluePixels(m_window->grab().toImage(), area), 0);
}

void Form1LayoutTest::tabOrder()
{
    m_window->show();
    // Tab moves the focus only in an active window, and QApplication::focusWidget() is null while
    // none is active, so activation is requested and awaited.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto* drive = ControlOf<QWidget>(*m_window, "Drive1");
    drive->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), drive);

    // The named control that holds the focus (a combo box's field is its own).
    const auto focusedControl = [&]() -> QString {
        // Climbs from the focused widget to the first named one that sits directly in the window
        // or in Frame1. From the field inside Combo1 it reaches Combo1, while Check1 is accepted
        // at once because its parent is Frame1.
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            if (!w->objectName().isEmpty() && w->parentWidget()
                && (w->parentWidget() == m_window.get() || w->parentWidget()->objectName() == "Frame1"))
                return w->objectName();
        }
        return QStringLiteral("<none>");
    };

    // Hidden and disabled controls are passed over: Command3, Text3, Text10,
    // RichTextBox1 and WebBrowser1 at start.
    const QStringList expected{"Dir1",   "File1",  "Command1", "Text2", "Command2", "Check1", "Check2", "Check3",
                               "Check4", "Check5", "Text4",    "Text5", "Text9",    "Combo1", "Drive1"};
    QStringList visited;
    // Fifteen presses go once round: the start, Drive1, is also the last stop expected, so the
    // order is known to close into a ring.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // The key goes to whatever holds the focus now, as the last press has moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << focusedControl();
    }
    // Compared as a whole after the round, so a failure names the first stop that differs.
    QCOMPARE(visited, expected);
}

QTEST_MAIN(Form1LayoutTest)
#include "Form1LayoutTest.moc"
