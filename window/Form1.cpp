/*
 * Builds the program's window from a table of controls and ties it to the folder view, the file
 * view and the conversion. User actions change one of the views, whose change handler tells the
 * host. Convert runs the conversion inside the click handler, and since the run yields to the
 * event loop, other handlers can be called in the middle of it. They therefore ask isRunning()
 * before doing what would disturb a run. Widgets belong to the form through Qt's parent links, and
 * the member pointers only refer to them.
 */
#include "Form1.h"

#include "CompactLabel.h"
#include "DriveList.h"
#include "Form1Layout.h"
#include "FileListModel.h"
#include "FolderListModel.h"
#include "FolderListView.h"
#include "FractionalProgressBar.h"
#include "PreviewPage.h"
#include "Twips.h"
#include "WindowFonts.h"
#include "WindowPictures.h"
#include "conversion/LargePage.h"
#include "output/page/Glyphs.h"
#include "output/page/PagePieces.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QTextEdit>
#include <QWebEngineView>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace corvasel {

namespace {

// Reconvert puts back what the form shows at start.
QString StartingText(const char* name) { return QString::fromUtf8(form1::ControlNamed(name).text); }
// The text showDeviceError() gives when a chosen drive cannot be opened.
const QString DeviceErrorText = QStringLiteral("搞什麼啊~這個裝置裡面沒東西啊!用此程式請裝備大腦~謝謝!");

// The working folder as the system holds it. QDir::currentPath() decodes it
// into text, which loses every byte that is not UTF-8 and so names another
// folder, or none.
std::string WorkingFolder()
{
    // Passing an error code keeps this from throwing when the working folder has been deleted. The
    // empty result stands for "none", and callers test for it.
    std::error_code error;
    const std::filesystem::path working = std::filesystem::current_path(error);
    return error ? std::string() : working.native();
}

} // namespace

// The order of these steps matters: controls are made, then looked up by name, then filled and
// stacked. The host needs the finished pointers, the conversion needs the host, and the handlers
// need both.
Form1::Form1(QWidget* parent)
    : QWidget(parent)
{
    setUpWindow();
    // Frame1 has to come before the controls placed in it, since createControl() uses m_Frame1 as
    // their parent.
    for (const form1::Control& control : form1::Controls())
        createControl(control);
    takeControls();
    givePicturesAndPageTexts();
    stackControls();
    fitLabelsToTheirTexts();
    setUpTabOrder();

    WindowControls controls;
    controls.window = this;
    controls.Text2 = m_Text2;
    controls.Text3 = m_Text3;
    controls.Text4 = m_Text4;
    controls.Text5 = m_Text5;
    controls.Text9 = m_Text9;
    controls.Label4 = m_Label4;
    controls.Label8 = m_Label8;
    controls.Command1 = m_Command1;
    controls.Command3 = m_Command3;
    controls.Combo1 = m_Combo1;
    controls.Dir1 = m_Dir1;
    controls.File1 = m_File1;
    controls.Frame1 = m_Frame1;
    controls.Check5 = m_Check5;
    controls.ProgressBar1 = m_ProgressBar1;
    controls.WebBrowser1 = m_WebBrowser1;
    controls.Dir1Model = m_Dir1Model;
    controls.File1Model = m_File1Model;
    m_host = std::make_unique<WindowHost>(controls, m_folderView, m_fileView);
    m_conversion = std::make_unique<Conversion>(*m_host);

    // Connected before the first folder is opened, so that opening it reaches the host through the
    // views' change handlers.
    connectHandlers();
    openWorkingFolder();
    Form_Load();
    m_Drive1->setFocus();
}

Form1::~Form1()
{
    // Members are destroyed before QWidget's destructor deletes the children,
    // so the folder and file views die first. Unhook them from the window, and
    // delete the two lists and their models now, while the views they read
    // are still alive.
    m_folderView.setChangeHandler({});
    m_fileView.setChangeHandler({});
    // Deleting a child takes it off its parent's list, so QWidget's destructor does not delete it
    // again. Each list goes before the model it shows.
    delete m_Dir1;
    delete m_File1;
    delete m_Dir1Model;
    delete m_File1Model;
}

void Form1::setUpWindow()
{
    const form1::Window& form = form1::TheWindow();
    setWindowTitle(QString::fromUtf8(form.caption));
    setWindowIcon(WindowIcon());
    // CustomizeWindowHint drops the default decorations, leaving only those named here, so there
    // are no minimise and maximise buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFont(WindowDefaultFont());
    const QSize clientSize(TwipsToPixels(form.clientWidth), TwipsToPixels(form.clientHeight));
    setFixedSize(clientSize);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the default QPoint, (0, 0), serves as the corner.
    const QPoint screenCorner = screen ? screen->geometry().topLeft() : QPoint();
    // The form's position counts from the primary screen's corner. If that screen begins at x =
    // 1920, the window's left edge moves right by as much.
    setGeometry(QRect(screenCorner + QPoint(TwipsToPixels(form.left), TwipsToPixels(form.top)), clientSize));
}

void Form1::createControl(const form1::Control& control)
{
    // A control in the frame has its position measured from the frame's corner, not the window's.
    QWidget* parent = control.inFrame1 ? static_cast<QWidget*>(m_Frame1) : this;
    QWidget* widget = newWidget(control, parent);
    // control() finds widgets by this name, so it must match the table.
    widget->setObjectName(QLatin1String(control.name));
    QRect box = TwipsRect(control.box.left, control.box.top, control.box.width, control.box.height);
    if (control.kind == form1::Kind::Switch) {
        // The box may not be narrower than the style draws it.
        const int indicator = widget->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
        box.setWidth(qMax(box.width(), indicator));
    }
    widget->setGeometry(box);
    giveFace(widget, control.face);
    giveColours(widget, control);
    // Only single-line boxes and plain text areas are locked here. On another kind of control the
    // flag does nothing.
    if (control.flags & form1::Locked) {
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            line->setReadOnly(true);
        if (auto* area = qobject_cast<QPlainTextEdit*>(widget))
            area->setReadOnly(true);
    }
    if (control.flags & form1::Disabled)
        widget->setEnabled(false);
    // A child hidden explicitly stays hidden when the window itself is shown.
    if (control.flags & form1::Hidden)
        widget->hide();
}

// Creates the widget for a table entry but does not place it, which createControl() does. Some
// kinds also set a member on the way: the frame, the two list models and the preview page.
QWidget* Form1::newWidget(const form1::Control& control, QWidget* parent)
{
    const QString text = QString::fromUtf8(control.text);
    const Qt::Alignment alignment = ((control.flags & form1::RightAligned) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    switch (control.kind) {
    case form1::Kind::Label:
    case form1::Kind::Picture: {
        auto* label = new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(alignment);
        // A picture is stretched to fill its box, while a text label has nothing to scale.
        label->setScaledContents(control.kind == form1::Kind::Picture);
        return label;
    }
    case form1::Kind::WrappingLabel: {
        auto* label = new CompactLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(alignment);
        label->setWordWrap(true);
        return label;
    }
    case form1::Kind::TextBox: return new QLineEdit(text, parent);
    case form1::Kind::Button: {
        auto* button = new QPushButton(text, parent);
        button->setAutoDefault(false);
        return button;
    }
    case form1::Kind::Switch: {
        // Box only: the caption is kept for assistive tools, the label beside it shows it.
        auto* box = new QCheckBox(parent);
        box->setAccessibleName(text);
        return box;
    }
    case form1::Kind::Frame: {
        // Stored at once, because the controls that follow in the table may need it as their
        // parent.
        m_Frame1 = new QGroupBox(text, parent);
        // The caption sits on the top border, so the switches laid out below it clear the line.
        m_Frame1->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 7px; }"
                                               "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
                                               " padding: 0 2px; background-color: palette(window); }"));
        return m_Frame1;
    }
    case form1::Kind::DriveList: return new DriveList(parent);
    case form1::Kind::FolderList: {
        // The model belongs to the form and not to the list, so the destructor can delete the list
        // first and the model after it.
        m_Dir1Model = new FolderListModel(m_folderView, this);
        auto* list = new FolderListView(parent);
        list->setFolderModel(m_Dir1Model);
        return list;
    }
    case form1::Kind::FileList: {
        m_File1Model = new FileListModel(m_fileView, this);
        auto* list = new QListView(parent);
        list->setModel(m_File1Model);
        list->setUniformItemSizes(true);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return list;
    }
    case form1::Kind::DepthBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert); // a typed depth is used, not kept
        combo->setCompleter(nullptr);                // what is typed is what is read
        for (const char* choice : form1::DepthChoices())
            combo->addItem(QString::fromUtf8(choice));
        // Set after the choices are added, since the first item added becomes current and would
        // replace the text. In an editable box the text need not be one of the choices.
        combo->setCurrentText(text);
        return combo;
    }
    case form1::Kind::ProgressBar: return new FractionalProgressBar(parent);
    case form1::Kind::Browser: {
        auto* browser = new QWebEngineView(parent);
        // Owned by the browser and so gone with it. The pointer is kept to connect the page's link
        // signal later.
        m_previewPage = new PreviewPage(browser);
        browser->setPage(m_previewPage);
        return browser;
    }
    case form1::Kind::RichTextBox: return new QTextEdit(parent);
    case form1::Kind::TextArea: return new QPlainTextEdit(parent);
    }
    // Each case above returns, so only a kind without a case gets here.
    throw std::logic_error("a control of no known kind");
}

// Inherited sets nothing, so the control keeps following its parent's font.
void Form1::giveFace(QWidget* widget, form1::Face face)
{
    switch (face) {
    case form1::Face::Inherited: return;
    case form1::Face::WindowDefault:
        // Under a style sheet a control no longer inherits the window's font.
        widget->setFont(WindowDefaultFont());
        return;
    case form1::Face::Chinese12: widget->setFont(TraditionalChineseFont(12)); return;
    case form1::Face::Chinese8_25: widget->setFont(TraditionalChineseFont(8.25)); return;
    case form1::Face::Attribution: widget->setFont(AttributionFont()); return;
    }
}

void Form1::giveColours(QWidget* widget, const form1::Control& control)
{
    // Leaves the palette alone when no colour is given, so the control goes on following its
    // parent's.
    if (!control.textColour.given() && !control.background.given())
        return;
    QPalette palette = widget->palette();
    if (control.textColour.given()) {
        // While usable; a shut control greys its text as every other does.
        const QColor colour(control.textColour.red, control.textColour.green, control.textColour.blue);
        // Labels, text fields and buttons take their text colour from different roles, so all
        // three are set. The Disabled group is left out, which keeps the usual grey.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(group, role, colour);
    }
    if (control.background.given())
        palette.setColor(QPalette::Base, QColor(control.background.red, control.background.green, control.background.blue));
    widget->setPalette(palette);
}

// Name and type must both match. A missing control throws, so a table that does not fit the code
// stops the window from being built instead of leaving a null pointer for later.
template<typename T> T* Form1::control(const char* name) const
{
    T* found = findChild<T*>(QLatin1String(name));
    if (!found)
        throw std::logic_error(std::string("the form has no control ") + name);
    return found;
}

// After this the members can be used without null checks. The frame, the list models and the
// preview page are not looked up here, as newWidget() has already set them.
void Form1::takeControls()
{
    m_Drive1 = control<DriveList>("Drive1");
    m_Dir1 = control<FolderListView>("Dir1");
    m_File1 = control<QListView>("File1");
    m_Text9 = control<QLineEdit>("Text9");
    m_Combo1 = control<QComboBox>("Combo1");
    m_Label4 = control<QLabel>("Label4");
    m_Text3 = control<QLineEdit>("Text3");
    m_Text4 = control<QLineEdit>("Text4");
    m_Command1 = control<QPushButton>("Command1");
    m_Text5 = control<QLineEdit>("Text5");
    m_Command3 = control<QPushButton>("Command3");
    m_Command2 = control<QPushButton>("Command2");
    m_Check1 = control<QCheckBox>("Check1");
    m_Check2 = control<QCheckBox>("Check2");
    m_Check3 = control<QCheckBox>("Check3");
    m_Check4 = control<QCheckBox>("Check4");
    m_Check5 = control<QCheckBox>("Check5");
    m_Text2 = control<QLineEdit>("Text2");
    m_WebBrowser1 = control<QWebEngineView>("WebBrowser1");
    m_ProgressBar1 = control<FractionalProgressBar>("ProgressBar1");
    m_Label8 = control<QLabel>("Label8");
}

void Form1::givePicturesAndPageTexts()
{
    control<QLabel>("Image9")->setPixmap(LeftColumnFrame());
    control<QLabel>("Image10")->setPixmap(RightColumnFrame());

    // The run takes the page's texts and glyphs from the core; these hidden
    // controls carry the same, as the window always has.
    control<QTextEdit>("RichTextBox1")->setPlainText(QString::fromStdString(PageTemplate()));
    control<QPlainTextEdit>("Text10")->setPlainText(QString::fromStdString(PageTrailer()));
    int number = 1;
    for (const Glyph& glyph : GlyphFiles()) {
        // Labels are matched to glyphs by order: the first glyph goes to Image1, the next to
        // Image2. A glyph without a label of its number makes control() throw.
        auto* image = control<QLabel>(QStringLiteral("Image%1").arg(number++).toLatin1().constData());
        image->setPixmap(QPixmap::fromImage(PictureImage(glyph.picture)));
        image->setToolTip(QString::fromLatin1(glyph.fileName.data(), static_cast<qsizetype>(glyph.fileName.size())));
    }
}

void Form1::stackControls()
{
    // Pictures at the bottom, labels above them, every other control on top,
    // so the wait notice covers the prompt.
    const QList<QLabel*> labels = findChildren<QLabel*>();
    // lower() puts a widget beneath its siblings only, so a label inside the frame stays within
    // the frame.
    for (QLabel* label : labels)
        label->lower();
    // Lowered after the labels, as they are labels too and the loop left them somewhere among the
    // rest. Image10 ends up undermost.
    control<QLabel>("Image9")->lower();
    control<QLabel>("Image10")->lower();
}

void Form1::fitLabelsToTheirTexts()
{
    const QLabel* const neverShown = control<QLabel>("Label13");
    // The stand-in faces run wider and taller than the classic ones; a
    // label's box grows rather than cut its text.
    for (QLabel* label : findChildren<QLabel*>()) {
        // A label without text, such as a bare picture, keeps the box from the table.
        if (label->text().isEmpty() || label == neverShown)
            continue;
        QRect box = label->geometry();
        // A wrapping label keeps its width and can only grow downwards. The others are measured by
        // their size hint.
        const QSize needed = label->wordWrap() ? QSize(box.width(), label->heightForWidth(box.width())) : label->sizeHint();
        if (needed.width() > box.width()) {
            // A right-aligned label grows to the left so its right edge stays put. With left 100
            // and width 50, right() is 149; needing 60, it gets left = 149 + 1 - 60 = 90.
            if (label->alignment() & Qt::AlignRight)
                box.setLeft(box.right() + 1 - needed.width());
            else
                box.setWidth(needed.width());
        }
        if (needed.height() > box.height())
            box.setHeight(needed.height());
        label->setGeometry(box);
    }
}

void Form1::setUpTabOrder()
{
    const std::span<const char* const> order = form1::TabOrder();
    // Qt sets the order one pair at a time, so each control is chained to the one before it. The
    // loop starts at 1, which also covers an empty list.
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(control<QWidget>(order[i - 1]), control<QWidget>(order[i]));
}

void Form1::connectHandlers()
{
    // The handlers call m_host without a check, so it must exist before either view changes. The
    // destructor takes them off again.
    m_folderView.setChangeHandler([this] { m_host->folderViewChanged(); });
    m_fileView.setChangeHandler([this] { m_host->fileViewChanged(); });

    connect(m_Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(m_Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(m_Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    // This signal is also raised when code moves the index, so silent moves need a QSignalBlocker.
    connect(m_Drive1, &QComboBox::currentIndexChanged, this, &Form1::Drive1_Change);
    connect(m_Dir1, &FolderListView::entryHighlighted, this, &Form1::Dir1_Highlight);
    connect(m_Dir1, &FolderListView::entryOpened, this, &Form1::Dir1_Open);
    connect(m_Text5, &QLineEdit::textChanged, this, &Form1::Text5_Change);
    // clicked is raised by the user and not by setChecked(), so a tick set from code would not
    // reach the file view.
    connect(m_Check1, &QCheckBox::clicked, this, [this](bool ticked) { m_fileView.setSystem(ticked); });
    connect(m_Check2, &QCheckBox::clicked, this, [this](bool ticked) { m_fileView.setReadOnly(ticked); });
    connect(m_Check3, &QCheckBox::clicked, this, [this](bool ticked) { m_fileView.setProtected(ticked); });
    connect(m_Check4, &QCheckBox::clicked, this, [this](bool ticked) { m_fileView.setHidden(ticked); });
    connect(m_previewPage, &PreviewPage::externalLinkRequested, this, [](const QUrl& url) { QDesktopServices::openUrl(url); });
}

void Form1::openWorkingFolder()
{
    const std::string working = WorkingFolder();
    try {
        // Having no working folder takes the same way to the root as having an unreadable one.
        if (working.empty())
            throw std::runtime_error("no working folder");
        // The path goes in as the bytes the system gave. Decoded text is used below only to match
        // drives.
        m_folderView.setPath(working);
    } catch (const std::exception&) {
        // An unreadable working folder: start at the root instead.
        try {
            m_folderView.setPath("/");
        } catch (const std::exception&) {
        }
    }
    m_Drive1->setDrives(DriveList::BrowsableDrives(QString::fromStdString(working)));
    // Asks the folder view where it is, since that may be the root and not the working folder.
    m_Drive1->showDriveHolding(QString::fromStdString(m_folderView.path()));
    // Drive1_Change() returns to this index when a drive is picked during a run.
    m_shownDriveIndex = m_Drive1->currentIndex();
}

bool Form1::openFolder(const std::string& folder)
{
    try {
        m_folderView.setPath(folder);
    } catch (const std::exception&) {
        // Returns before the drive list is touched, so after a failure it still shows the drive it
        // showed before.
        return false;
    }
    // A file system that is not listed yet, as the working folder's is, joins the drives.
    const QString path = QString::fromStdString(m_folderView.path());
    QStringList drives = m_Drive1->drives();
    const QString root = QStorageInfo(path).rootPath();
    // "/" and the other listed roots are left as they are. Only a file system that is new to the
    // list makes it necessary to rebuild it.
    if (!root.isEmpty() && !drives.contains(root)) {
        drives.append(root);
        // The drives came from BrowsableDrives(), which puts "/" first, so the list is not empty
        // and the sort leaves that entry in place.
        std::sort(drives.begin() + 1, drives.end());
        m_Drive1->setDrives(drives);
    }
    // Needed after setDrives(), which loses the earlier selection. The index is noted afresh too:
    // "/data" sorted in before "/media/usb" moves the latter from 1 to 2.
    m_Drive1->showDriveHolding(path);
    m_shownDriveIndex = m_Drive1->currentIndex();
    return true;
}

void Form1::Form_Load()
{
    m_conversion->ResetFileTotal();
    m_ProgressBar1->setFractionalValue(0);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // The run is still on the call stack beneath this event, so the window must outlive it.
    // Command1_Click() calls close() again once the run has returned.
    if (m_host->isRunning()) {
        // The run stops at its next yield and cleans up; then the window closes.
        m_host->requestStop();
        event->ignore();
        return;
    }
    event->accept();
}

void Form1::Command1_Click()
{
    // A second press can arrive in the run's first yield, before Convert is shut.
    if (m_host->isRunning())
        return;
    // From here to endRun() the other handlers see a run in progress. RunConversion() returns only
    // when the run is over, but it lets events through meanwhile.
    m_host->beginRun();
    const RunOutcome outcome = m_conversion->RunConversion();
    m_host->endRun();
    // Tested after endRun(), because closeEvent() refuses to close while a run is on. A window
    // about to close shows no further messages.
    if (m_host->stopRequested()) {
        close();
        return;
    }
    // Only a finished run has left-out files and a page size to report.
    if (outcome.kind != RunOutcome::Kind::Finished)
        return;
    m_host->showLeftOut(outcome.leftOut);
    // Not a step of the window's design: a page this large may never open in
    // a browser, and the window cannot write the split page itself.
    if (const std::optional<std::uintmax_t> megabytes = LargePageMegabytesOf(outcome.pagePath))
        m_host->showLargePage(*megabytes);
}

void Form1::Command2_Click() { close(); }

// Clears the results of a run and unlocks the controls for the next one. The drive, the folder,
// the ticks and the pattern in Text5 stay as the user left them.
void Form1::Command3_Click()
{
    m_Text2->clear();
    m_WebBrowser1->hide();
    m_Label4->setText(StartingText("Label4"));
    m_Text4->setText(StartingText("Text4"));
    m_Text9->clear();
    m_Command1->setEnabled(true);
    // Shut again, since there is nothing more to put back.
    m_Command3->setEnabled(false);
    m_Dir1->setEnabled(true);
    m_File1->setEnabled(true);
    m_Frame1->setEnabled(true);
    m_Combo1->setEnabled(true);
    m_Text5->setReadOnly(false);
    m_Text2->setReadOnly(false);
    // The same two resets as in Form_Load(), so the next run counts from the beginning.
    m_conversion->ResetFileTotal();
    m_ProgressBar1->setFractionalValue(0);
    m_Label8->setText(StartingText("Label8"));
}

std::string Form1::startFolderOfDrive(const QString& root) const
{
    // Only the working folder's drive has a current folder: the working folder.
    const std::string working = WorkingFolder();
    // With "/" and "/media/usb" listed and "/media/usb/docs" as working folder, picking
    // "/media/usb" opens "/media/usb/docs", while picking "/" opens "/". An empty working folder
    // is ruled out first, so no drive counts as holding it.
    const bool holdsWorking = !working.empty() && DriveList::DriveHolding(m_Drive1->drives(), QString::fromStdString(working)) == root;
    // The working folder is returned in its own bytes, and the root's text is encoded the way file
    // names are.
    return holdsWorking ? working : QFile::encodeName(root).toStdString();
}

void Form1::Drive1_Change()
{
    if (m_host->isRunning()) {
        // A walk owns the folder view until the run ends.
        const QSignalBlocker quiet(m_Drive1);
        m_Drive1->setCurrentIndex(m_shownDriveIndex);
        return;
    }
    // Noted before the folder is opened, so it matches the drive the box shows even if opening
    // fails.
    m_shownDriveIndex = m_Drive1->currentIndex();
    try {
        m_folderView.setPath(startFolderOfDrive(m_Drive1->currentRoot()));
    } catch (const std::exception&) {
        showDeviceError();
    }
}

void Form1::showDeviceError()
{
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("Device Error"));
    box.setText(DeviceErrorText);
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    // exec() waits for the answer in its own event loop, so the drive handler returns only after
    // the box is closed.
    box.exec();
}

// Highlighting only tells the folder view which entry is meant. The folder shown changes in
// Dir1_Open().
void Form1::Dir1_Highlight(qint64 entryIndex) { m_folderView.setListIndex(entryIndex); }

void Form1::Dir1_Open(qint64 entryIndex)
{
    try {
        // The entry is fetched by index and passed on in the view's own bytes, so a folder whose
        // name is not UTF-8 opens too.
        m_folderView.setPath(m_folderView.list(entryIndex));
    } catch (const std::exception&) {
        // The folder went away or shut since it was listed: list anew.
        QApplication::beep();
        try {
            // Setting the path it already has makes the view read the folder again, which drops an
            // entry that has gone. If that fails as well, the error ends here and the window stays
            // open.
            m_folderView.setPath(m_folderView.path());
        } catch (const std::exception&) {
        }
    }
}

// Runs at each change of the text, so the file list follows the typing. The pattern is handed over
// as UTF-8.
void Form1::Text5_Change(const QString& text) { m_fileView.setPattern(text.toStdString()); }

} // namespace corvasel
