#include "Form1.h"

#include "CompactLabel.h"
#include "DriveList.h"
#include "FileListModel.h"
#include "FolderListModel.h"
#include "FolderListView.h"
#include "FractionalProgressBar.h"
#include "PreviewPage.h"
#include "Twips.h"
#include "WindowFonts.h"
#include "WindowPictures.h"
#include "output/Glyphs.h"
#include "output/PagePieces.h"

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
#include <exception>
#include <filesystem>
#include <stdexcept>

namespace {

const QString Prompt = QStringLiteral("請選擇要轉成HTML List的資料夾.............");
const QString StatusAtStart = QStringLiteral("轉換中的檔案名稱");
const QString DeviceErrorText = QStringLiteral("搞什麼啊~這個裝置裡面沒東西啊!用此程式請裝備大腦~謝謝!");
const QString Attribution = QStringLiteral("Corvasel \u2014 a folder tree made one page");

// The working folder as the system holds it. QDir::currentPath() decodes it
// into text, which loses every byte that is not UTF-8 and so names another
// folder, or none.
std::string WorkingFolder()
{
    std::error_code error;
    const std::filesystem::path working = std::filesystem::current_path(error);
    return error ? std::string() : working.native();
}

constexpr QSize ClientSize(TwipsToPixels(10830), TwipsToPixels(8700));
constexpr QPoint ClientPlacement(TwipsToPixels(1140), TwipsToPixels(615));

} // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent)
{
    setUpWindow();
    createLeftColumn();
    createMiddleColumn();
    createSwitchFrame();
    createRightColumn();
    createBottomRow();
    createPageCarriers();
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
    m_conversion = std::make_unique<corvasel::Conversion>(*m_host);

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
    delete m_Dir1;
    delete m_File1;
    delete m_Dir1Model;
    delete m_File1Model;
}

void Form1::setUpWindow()
{
    setWindowTitle(QStringLiteral("Corvasel"));
    setWindowIcon(WindowIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFont(WindowDefaultFont());
    setFixedSize(ClientSize);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint screenCorner = screen ? screen->geometry().topLeft() : QPoint();
    setGeometry(QRect(screenCorner + ClientPlacement, ClientSize));
}

QLabel* Form1::addLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

QLineEdit* Form1::addTextBox(const char* name, const QString& text, const QRect& geometry)
{
    auto* box = new QLineEdit(text, this);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    return box;
}

QPushButton* Form1::addButton(const char* name, const QString& text, const QRect& geometry)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    return button;
}

QCheckBox* Form1::addSwitch(const char* name, const QString& caption, const QRect& geometry)
{
    // Box only: the caption is kept for assistive tools, the label beside it shows it.
    auto* box = new QCheckBox(m_Frame1);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(caption);
    const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
    box->setGeometry(geometry.x(), geometry.y(), qMax(geometry.width(), indicator), geometry.height());
    return box;
}

void Form1::createLeftColumn()
{
    m_Image9 = addLabel(this, "Image9", {}, TwipsRect(0, 600, 3690, 7755));
    m_Image9->setPixmap(LeftColumnFrame());
    m_Image9->setScaledContents(true);

    m_Label1 = addLabel(this, "Label1", QStringLiteral("請選擇要製作Hyperlink的資料夾:"), TwipsRect(240, 240, 3495, 255));
    m_Label1->setFont(TraditionalChineseFont(12));

    m_Drive1 = new DriveList(this);
    m_Drive1->setObjectName(QStringLiteral("Drive1"));
    m_Drive1->setGeometry(TwipsRect(120, 720, 3375, 300));

    m_Dir1Model = new FolderListModel(m_folderView, this);
    m_Dir1 = new FolderListView(this);
    m_Dir1->setObjectName(QStringLiteral("Dir1"));
    m_Dir1->setFolderModel(m_Dir1Model);
    m_Dir1->setGeometry(TwipsRect(120, 1200, 3375, 3450));

    m_File1Model = new FileListModel(m_fileView, this);
    m_File1 = new QListView(this);
    m_File1->setObjectName(QStringLiteral("File1"));
    m_File1->setModel(m_File1Model);
    m_File1->setUniformItemSizes(true);
    m_File1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_File1->setGeometry(TwipsRect(120, 4800, 3375, 3330));
}

void Form1::createMiddleColumn()
{
    m_Label10 = addLabel(this, "Label10", QStringLiteral("您的存檔路徑:"), TwipsRect(3720, 960, 1575, 255));
    m_Text9 = addTextBox("Text9", {}, TwipsRect(3720, 1200, 1575, 375));
    m_Text9->setReadOnly(true);
    QPalette savePalette = m_Text9->palette();
    savePalette.setColor(QPalette::Base, QColor(0, 0, 0));
    savePalette.setColor(QPalette::Text, QColor(255, 255, 0));
    m_Text9->setPalette(savePalette);

    m_Label17 = addLabel(this, "Label17", QStringLiteral("要處理的Folder層數:"), TwipsRect(3720, 1800, 1575, 255));
    m_Label17->setFont(TraditionalChineseFont(8.25));

    m_Combo1 = new QComboBox(this);
    m_Combo1->setObjectName(QStringLiteral("Combo1"));
    m_Combo1->setEditable(true);
    m_Combo1->setInsertPolicy(QComboBox::NoInsert); // a typed depth is used, not kept
    m_Combo1->setCompleter(nullptr);                // what is typed is what is read
    m_Combo1->addItem(QStringLiteral("不限"));
    for (int depth = 1; depth <= 10; ++depth)
        m_Combo1->addItem(QString::number(depth));
    m_Combo1->setGeometry(TwipsRect(3720, 2040, 1575, 300));

    m_Label4 = new CompactLabel(Prompt, this);
    m_Label4->setObjectName(QStringLiteral("Label4"));
    m_Label4->setTextFormat(Qt::PlainText);
    m_Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_Label4->setWordWrap(true);
    m_Label4->setGeometry(TwipsRect(3720, 2520, 1695, 375));
    QPalette promptPalette = m_Label4->palette();
    promptPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    m_Label4->setPalette(promptPalette);

    m_Text3 = addTextBox("Text3", QStringLiteral("資料處理中,請稍候"), TwipsRect(3720, 2520, 1575, 375));
    m_Text3->setReadOnly(true);
    m_Text3->hide();

    m_Text4 = addTextBox("Text4", StatusAtStart, TwipsRect(3720, 3120, 1575, 375));
    m_Text4->setReadOnly(true);

    m_Command1 = addButton("Command1", QStringLiteral("轉換--->"), TwipsRect(4080, 3720, 855, 855));

    m_Label5 = addLabel(this, "Label5", QStringLiteral("File Filter:"), TwipsRect(3720, 6480, 1575, 255));
    m_Text5 = addTextBox("Text5", QStringLiteral("*.*"), TwipsRect(3720, 6720, 1575, 375));
    m_Command3 = addButton("Command3", QStringLiteral("重新轉換"), TwipsRect(4080, 7200, 855, 375));
    m_Command3->setEnabled(false);
    m_Command2 = addButton("Command2", QStringLiteral("結束"), TwipsRect(4080, 7800, 855, 375));
}

void Form1::createSwitchFrame()
{
    m_Frame1 = new QGroupBox(QStringLiteral("屬性設定"), this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    m_Frame1->setGeometry(TwipsRect(3720, 4800, 1575, 1575));
    // The caption sits on the top border, so the switches laid out below it clear the line.
    m_Frame1->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 7px; }"
                                           "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
                                           " padding: 0 2px; background-color: palette(window); }"));
    // Under a style sheet the frame and what it holds no longer inherit the window's font.
    m_Frame1->setFont(WindowDefaultFont());

    const QFont captionFont = TraditionalChineseFont(8.25);
    const auto addCaption = [&](const char* name, const QString& text, const QRect& geometry) {
        QLabel* label = addLabel(m_Frame1, name, text, geometry);
        label->setFont(captionFont);
        return label;
    };

    m_Check1 = addSwitch("Check1", QStringLiteral("顯示系統檔"), TwipsRect(120, 240, 135, 255));
    m_Label11 = addCaption("Label11", QStringLiteral("顯示系統檔"), TwipsRect(360, 285, 1095, 255));
    m_Check2 = addSwitch("Check2", QStringLiteral("顯示唯讀檔"), TwipsRect(120, 480, 135, 255));
    m_Label12 = addCaption("Label12", QStringLiteral("顯示唯讀檔"), TwipsRect(360, 540, 1095, 255));
    m_Check3 = addSwitch("Check3", QStringLiteral("顯示保護檔"), TwipsRect(120, 720, 135, 255));
    m_Label16 = addCaption("Label16", QStringLiteral("顯示保護檔"), TwipsRect(360, 780, 1095, 255));
    m_Check4 = addSwitch("Check4", QStringLiteral("顯示隱藏檔"), TwipsRect(120, 960, 135, 255));
    m_Label14 = addCaption("Label14", QStringLiteral("顯示隱藏檔"), TwipsRect(360, 1020, 1095, 255));
    m_Check5 = addSwitch("Check5", QStringLiteral("轉相對路徑"), TwipsRect(120, 1200, 135, 255));
    m_Label15 = addCaption("Label15", QStringLiteral("轉相對路徑"), TwipsRect(360, 1260, 1095, 255));

    // Red while usable; greyed with the other captions while the frame is shut.
    QPalette red = m_Label15->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        red.setColor(group, QPalette::WindowText, QColor(255, 0, 0));
        red.setColor(group, QPalette::ButtonText, QColor(255, 0, 0));
    }
    m_Label15->setPalette(red);
    m_Check5->setPalette(red);

    // Far below the frame's edge, so it never shows.
    m_Label13 = addLabel(m_Frame1, "Label13", QStringLiteral("顯示保護檔"), TwipsRect(360, 78590, 1095, 135));
    m_Label13->setFont(WindowDefaultFont());
    m_Label13->hide();
}

void Form1::createRightColumn()
{
    m_Image10 = addLabel(this, "Image10", {}, TwipsRect(5280, 600, 5520, 7800));
    m_Image10->setPixmap(RightColumnFrame());
    m_Image10->setScaledContents(true);

    m_Label2 = addLabel(this, "Label2", QStringLiteral("請輸入要儲存的檔名(不用輸入副檔名):"), TwipsRect(5400, 240, 5175, 255));
    m_Label2->setFont(TraditionalChineseFont(12));
    m_Text2 = addTextBox("Text2", {}, TwipsRect(5400, 720, 5175, 375));
    m_Label3 = addLabel(this, "Label3", QStringLiteral("網頁預覽:"), TwipsRect(5760, 1200, 1095, 255));

    m_WebBrowser1 = new QWebEngineView(this);
    m_WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    m_previewPage = new PreviewPage(m_WebBrowser1);
    m_WebBrowser1->setPage(m_previewPage);
    m_WebBrowser1->setGeometry(TwipsRect(5400, 1560, 5295, 6615));
    m_WebBrowser1->hide();
}

void Form1::createBottomRow()
{
    m_Label7 = addLabel(this, "Label7", QStringLiteral("目前進度:"), TwipsRect(120, 8400, 855, 255));
    m_ProgressBar1 = new FractionalProgressBar(this);
    m_ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_ProgressBar1->setGeometry(TwipsRect(960, 8400, 3975, 255));
    m_Label8 = addLabel(this, "Label8", QStringLiteral("0"), TwipsRect(5040, 8400, 255, 255));
    m_Label8->setAlignment(Qt::AlignRight | Qt::AlignTop); // "100" meets the "%" beside it
    m_Label9 = addLabel(this, "Label9", QStringLiteral("%"), TwipsRect(5280, 8400, 135, 255));
    m_Label6 = addLabel(this, "Label6", Attribution, TwipsRect(6000, 8400, 4575, 255));
    m_Label6->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_Label6->setFont(AttributionFont());
}

void Form1::createPageCarriers()
{
    // The run takes the page's texts and glyphs from the core; these hidden
    // controls carry the same, as the window always has.
    m_RichTextBox1 = new QTextEdit(this);
    m_RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    m_RichTextBox1->setPlainText(QString::fromStdString(corvasel::PageTemplate()));
    m_RichTextBox1->setGeometry(TwipsRect(3840, 1080, 615, 495));
    m_RichTextBox1->hide();

    m_Text10 = new QPlainTextEdit(this);
    m_Text10->setObjectName(QStringLiteral("Text10"));
    m_Text10->setPlainText(QString::fromStdString(corvasel::PageTrailer()));
    m_Text10->setReadOnly(true);
    m_Text10->setGeometry(TwipsRect(4800, 1080, 375, 375));
    m_Text10->hide();

    int left = 6600;
    int number = 1;
    for (const corvasel::Glyph& glyph : corvasel::GlyphFiles()) {
        QLabel* image = addLabel(this, QStringLiteral("Image%1").arg(number).toLatin1().constData(), {}, TwipsRect(left, 1200, 240, 330));
        image->setPixmap(QPixmap::fromImage(PictureImage(glyph.picture)));
        image->setScaledContents(true);
        image->setToolTip(QString::fromLatin1(glyph.fileName.data(), static_cast<qsizetype>(glyph.fileName.size())));
        image->hide();
        left += 240;
        ++number;
    }
}

void Form1::stackControls()
{
    // Pictures at the bottom, labels above them, every other control on top,
    // so the wait notice covers the prompt.
    const QList<QLabel*> labels = findChildren<QLabel*>();
    for (QLabel* label : labels)
        label->lower();
    m_Image9->lower();
    m_Image10->lower();
}

void Form1::fitLabelsToTheirTexts()
{
    // The stand-in faces run wider and taller than the classic ones; a
    // label's box grows rather than cut its text.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->text().isEmpty() || label == m_Label13)
            continue;
        QRect box = label->geometry();
        const QSize needed = label->wordWrap() ? QSize(box.width(), label->heightForWidth(box.width())) : label->sizeHint();
        if (needed.width() > box.width()) {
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
    const QList<QWidget*> order{m_Drive1, m_Dir1,   m_File1, m_Command1, m_Text2, m_Command2, m_Command3, m_Check1,       m_Check2,      m_Check3,
                                m_Check4, m_Check5, m_Text3, m_Text4,    m_Text5, m_Text9,    m_Text10,   m_RichTextBox1, m_WebBrowser1, m_Combo1};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void Form1::connectHandlers()
{
    m_folderView.setChangeHandler([this] { m_host->folderViewChanged(); });
    m_fileView.setChangeHandler([this] { m_host->fileViewChanged(); });

    connect(m_Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(m_Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(m_Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(m_Drive1, &QComboBox::currentIndexChanged, this, &Form1::Drive1_Change);
    connect(m_Dir1, &FolderListView::entryHighlighted, this, &Form1::Dir1_Highlight);
    connect(m_Dir1, &FolderListView::entryOpened, this, &Form1::Dir1_Open);
    connect(m_Text5, &QLineEdit::textChanged, this, &Form1::Text5_Change);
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
        if (working.empty())
            throw std::runtime_error("no working folder");
        m_folderView.setPath(working);
    } catch (const std::exception&) {
        // An unreadable working folder: start at the root instead.
        try {
            m_folderView.setPath("/");
        } catch (const std::exception&) {
        }
    }
    m_Drive1->setDrives(DriveList::BrowsableDrives(QString::fromStdString(working)));
    m_Drive1->showDriveHolding(QString::fromStdString(m_folderView.path()));
    m_shownDriveIndex = m_Drive1->currentIndex();
}

bool Form1::openFolder(const std::string& folder)
{
    try {
        m_folderView.setPath(folder);
    } catch (const std::exception&) {
        return false;
    }
    // A file system that is not listed yet, as the working folder's is, joins the drives.
    const QString path = QString::fromStdString(m_folderView.path());
    QStringList drives = m_Drive1->drives();
    const QString root = QStorageInfo(path).rootPath();
    if (!root.isEmpty() && !drives.contains(root)) {
        drives.append(root);
        std::sort(drives.begin() + 1, drives.end());
        m_Drive1->setDrives(drives);
    }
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
    m_host->beginRun();
    const corvasel::RunOutcome outcome = m_conversion->RunConversion();
    m_host->endRun();
    if (m_host->stopRequested()) {
        close();
        return;
    }
    if (outcome.kind == corvasel::RunOutcome::Kind::Finished)
        m_host->showSkippedFolders();
}

void Form1::Command2_Click() { close(); }

void Form1::Command3_Click()
{
    m_Text2->clear();
    m_WebBrowser1->hide();
    m_Label4->setText(Prompt);
    m_Text4->setText(StatusAtStart);
    m_Text9->clear();
    m_Command1->setEnabled(true);
    m_Command3->setEnabled(false);
    m_Dir1->setEnabled(true);
    m_File1->setEnabled(true);
    m_Frame1->setEnabled(true);
    m_Combo1->setEnabled(true);
    m_Text5->setReadOnly(false);
    m_Text2->setReadOnly(false);
    m_conversion->ResetFileTotal();
    m_ProgressBar1->setFractionalValue(0);
    m_Label8->setText(QStringLiteral("0"));
}

std::string Form1::startFolderOfDrive(const QString& root) const
{
    // Only the working folder's drive has a current folder: the working folder.
    const std::string working = WorkingFolder();
    const bool holdsWorking = !working.empty() && DriveList::DriveHolding(m_Drive1->drives(), QString::fromStdString(working)) == root;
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
    box.exec();
}

void Form1::Dir1_Highlight(qint64 entryIndex) { m_folderView.setListIndex(entryIndex); }

void Form1::Dir1_Open(qint64 entryIndex)
{
    try {
        m_folderView.setPath(m_folderView.list(entryIndex));
    } catch (const std::exception&) {
        // The folder went away or shut since it was listed: list anew.
        QApplication::beep();
        try {
            m_folderView.setPath(m_folderView.path());
        } catch (const std::exception&) {
        }
    }
}

void Form1::Text5_Change(const QString& text) { m_fileView.setPattern(text.toStdString()); }
