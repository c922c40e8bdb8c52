/*
 * Bundles pointers to a window's widgets and two list models, so that WindowHost can work them
 * without knowing the window's class. The struct deletes nothing, and a copy points at the same
 * widgets. WindowHost uses the pointers unchecked, so they must be filled in before its calls and
 * outlive them.
 */
#pragma once

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QWebEngineView;
class QWidget;

namespace corvasel {

class FileListModel;
class FolderListModel;
class FolderListView;
class FractionalProgressBar;
// The controls of Form1 that a conversion run reads or writes.
struct WindowControls {
    QWidget* window = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QLineEdit* Text9 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command3 = nullptr;
    QComboBox* Combo1 = nullptr;
    FolderListView* Dir1 = nullptr;
    QListView* File1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* Check5 = nullptr;
    FractionalProgressBar* ProgressBar1 = nullptr;
    QWebEngineView* WebBrowser1 = nullptr;
    FolderListModel* Dir1Model = nullptr;
    FileListModel* File1Model = nullptr;
};

} // namespace corvasel
