#pragma once

#include "Form1Layout.h"
#include "WindowHost.h"
#include "conversion/Conversion.h"
#include "conversion/disk/DirectoryReader.h"
#include "conversion/FileView.h"
#include "conversion/FolderView.h"

#include <QWidget>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QWebEngineView;

namespace corvasel {

class DriveList;
class FileListModel;
class FolderListModel;
class FolderListView;
class FractionalProgressBar;
class PreviewPage;
// The program's only window: the drive, folder and file lists on the left,
// the run's inputs, status and commands in the middle, the page name and the
// preview on the right. Every control bears its name as its object name.
class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Starts at folder as if the user had browsed there: its drive shown,
    // the folder list at it with it highlighted, the file list filled.
    // False, leaving the window where it was, when it cannot be read.
    bool openFolder(const std::string& folder);

    WindowHost& host() { return *m_host; }
    const Conversion& conversion() const { return *m_conversion; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpWindow();
    void createControl(const form1::Control& control);
    QWidget* newWidget(const form1::Control& control, QWidget* parent);
    static void giveFace(QWidget* widget, form1::Face face);
    static void giveColours(QWidget* widget, const form1::Control& control);
    // The control of that name; the form has every one.
    template<typename T> T* control(const char* name) const;
    void takeControls();
    void givePicturesAndPageTexts();
    void stackControls();
    void fitLabelsToTheirTexts();
    void setUpTabOrder();
    void connectHandlers();
    void openWorkingFolder();
    void Form_Load();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Drive1_Change();
    void Dir1_Highlight(qint64 entryIndex);
    void Dir1_Open(qint64 entryIndex);
    void Text5_Change(const QString& text);
    void showDeviceError();
    std::string startFolderOfDrive(const QString& root) const;

    // Models before the controls that show them.
    DirectoryReader m_reader;
    FileView m_fileView{m_reader};
    FolderView m_folderView{m_reader, m_fileView};

    FolderListModel* m_Dir1Model = nullptr;
    FileListModel* m_File1Model = nullptr;

    // The controls the handlers use; the others are only laid out.
    DriveList* m_Drive1 = nullptr;
    FolderListView* m_Dir1 = nullptr;
    QListView* m_File1 = nullptr;
    QLineEdit* m_Text9 = nullptr;
    QComboBox* m_Combo1 = nullptr;
    QLabel* m_Label4 = nullptr;
    QLineEdit* m_Text3 = nullptr;
    QLineEdit* m_Text4 = nullptr;
    QPushButton* m_Command1 = nullptr;
    QGroupBox* m_Frame1 = nullptr;
    QCheckBox* m_Check1 = nullptr;
    QCheckBox* m_Check2 = nullptr;
    QCheckBox* m_Check3 = nullptr;
    QCheckBox* m_Check4 = nullptr;
    QCheckBox* m_Check5 = nullptr;
    QLineEdit* m_Text5 = nullptr;
    QPushButton* m_Command3 = nullptr;
    QPushButton* m_Command2 = nullptr;
    QLineEdit* m_Text2 = nullptr;
    QWebEngineView* m_WebBrowser1 = nullptr;
    PreviewPage* m_previewPage = nullptr;
    FractionalProgressBar* m_ProgressBar1 = nullptr;
    QLabel* m_Label8 = nullptr;

    std::unique_ptr<WindowHost> m_host;
    std::unique_ptr<Conversion> m_conversion;
    int m_shownDriveIndex = -1;
};

} // namespace corvasel
