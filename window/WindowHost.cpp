/*
 * Carries out a run's requests on the widgets and decides when they reach the screen. Between
 * beginRun() and endRun() the texts of Text4 and Label8 are parked, the bar is held and list
 * changes are only flagged. yield() then brings them out through showPendingChanges() and lets Qt
 * handle its events; outside a run the same calls act at once. The run has to call yield() often
 * for the window to react, and to stop when it returns false. Skipped folders gather during a run
 * and stay readable until the next beginRun().
 */
#include "WindowHost.h"

#include "FileListModel.h"
#include "FolderListModel.h"
#include "FolderListView.h"
#include "FractionalProgressBar.h"
#include "PreviewPage.h"
#include "conversion/FileView.h"
#include "conversion/FolderView.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QWebEngineView>

namespace corvasel {

namespace {

const QString SkippedFoldersText = QStringLiteral("部分資料夾無法讀取,已略過。");

QString Count(std::int64_t count) { return QString::number(count); }

// One line a kind, the folders first as before.
QStringList LeftOutTexts(const LeftOut& leftOut)
{
    QStringList texts;
    if (leftOut.unopenedFolders > 0)
        texts << SkippedFoldersText;
    if (leftOut.readOnlyFiles > 0)
        texts << QStringLiteral("有%1個唯讀檔未列入(勾選「顯示唯讀檔」即可列入)。").arg(Count(leftOut.readOnlyFiles));
    if (leftOut.protectedFiles > 0)
        texts << QStringLiteral("有%1個保護檔未列入(勾選「顯示保護檔」即可列入)。").arg(Count(leftOut.protectedFiles));
    if (leftOut.danglingLinks > 0)
        texts << QStringLiteral("有%1個失效的連結未列入。").arg(Count(leftOut.danglingLinks));
    if (leftOut.vanished > 0)
        texts << QStringLiteral("有%1個項目在轉換時消失,未列入。").arg(Count(leftOut.vanished));
    return texts;
}

// A text longer than its box shows its beginning, not its end.
void ShowFromTheStart(QLineEdit* box, const QString& text)
{
    box->setText(text);
    // setText() leaves the cursor at the end, and the box scrolls to wherever the cursor is.
    box->setCursorPosition(0);
}

} // namespace

WindowHost::WindowHost(const WindowControls& controls, FolderView& folders, FileView& files)
    : m_controls(controls)
    , m_folders(folders)
    , m_files(files)
{
}

std::string WindowHost::typedName() const { return m_controls.Text2->text().toStdString(); }

DepthChoice WindowHost::depthChoice() const { return DepthChoice::BoxText(m_controls.Combo1->currentText().toStdString()); }

bool WindowHost::relativeLinks() const { return m_controls.Check5->isChecked(); }

QWidget* WindowHost::widgetOf(Control control) const
{
    switch (control) {
    case Control::Text2: return m_controls.Text2;
    case Control::Text3: return m_controls.Text3;
    case Control::Text4: return m_controls.Text4;
    case Control::Text5: return m_controls.Text5;
    case Control::Text9: return m_controls.Text9;
    case Control::Label4: return m_controls.Label4;
    case Control::Label8: return m_controls.Label8;
    case Control::Command1: return m_controls.Command1;
    case Control::Command3: return m_controls.Command3;
    case Control::Combo1: return m_controls.Combo1;
    case Control::Dir1: return m_controls.Dir1;
    case Control::File1: return m_controls.File1;
    case Control::Frame1: return m_controls.Frame1;
    case Control::WebBrowser1: return m_controls.WebBrowser1;
    }
    // Each Control needs a case above, since setVisible() and setEnabled() use the result
    // unchecked.
    return nullptr;
}

void WindowHost::setVisible(Control control, bool visible)
{
    widgetOf(control)->setVisible(visible);
    // Lets the next yield() repaint without waiting for the interval.
    m_repaintDue = true;
}

void WindowHost::setEnabled(Control control, bool enabled)
{
    widgetOf(control)->setEnabled(enabled);
    m_repaintDue = true;
}

void WindowHost::setLocked(Control control, bool locked)
{
    // The cast gives null for other kinds of widget, which have no read-only state to set here.
    if (auto* box = qobject_cast<QLineEdit*>(widgetOf(control)))
        box->setReadOnly(locked);
    m_repaintDue = true;
}

void WindowHost::setText(Control control, const std::string& text)
{
    // A later text replaces the parked one, so only the newest is drawn. m_repaintDue is left
    // alone: these texts change with every file and would otherwise force a repaint each time.
    if (m_running && control == Control::Text4) {
        m_pendingText4 = text;
        return;
    }
    if (m_running && control == Control::Label8) {
        m_pendingLabel8 = text;
        return;
    }
    applyText(control, QString::fromStdString(text));
    m_repaintDue = true;
}

void WindowHost::applyText(Control control, const QString& text)
{
    // Each kind of widget takes its text through a different setter; a kind not listed is left as
    // it is.
    QWidget* widget = widgetOf(control);
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        ShowFromTheStart(box, text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QPushButton*>(widget))
        button->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setCurrentText(text);
    else if (auto* frame = qobject_cast<QGroupBox*>(widget))
        frame->setTitle(text);
}

void WindowHost::setProgressMax(double max) { m_controls.ProgressBar1->setRangeMaximum(max); }

void WindowHost::setProgressMin(double min) { m_controls.ProgressBar1->setRangeMinimum(min); }

// Gives back the exact number last set, not the rounded step on screen, so a run can add small
// amounts to it even while the bar is held.
double WindowHost::progressValue() const { return m_controls.ProgressBar1->fractionalValue(); }

void WindowHost::setProgressValue(double value) { m_controls.ProgressBar1->setFractionalValue(value); }

void WindowHost::loadPreview(const std::string& pagePath)
{
    // A relative page path is relative to the working folder, as the run wrote it.
    m_controls.WebBrowser1->load(PreviewPage::LocalFileUrl(pagePath));
}

void WindowHost::showMessage(const Message& message)
{
    // exec() blocks the run here, so the window behind the box has to be brought up to date first.
    showPendingChanges();
    QMessageBox box(m_controls.window);
    box.setWindowTitle(message.caption.empty() ? QCoreApplication::applicationName() : QString::fromStdString(message.caption));
    box.setText(QString::fromStdString(message.text));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    if (!message.detail.empty())
        box.setDetailedText(QString::fromStdString(message.detail));
    box.exec();
}

void WindowHost::folderSkipped(const std::string& path, const std::string& reason) { m_skippedFolders.emplace_back(path, reason); }

void WindowHost::showLeftOut(const LeftOut& leftOut)
{
    if (m_skippedFolders.empty() && !leftOut.any())
        return;
    // Each folder skipped while the run worked, with its reason, then those
    // the listing showed locked, as far as the run named them.
    QStringList lines;
    // Counts the lines written, so that the closing line can tell how many folders are still
    // unnamed.
    std::int64_t named = 0;
    const auto addFolder = [&](const std::string& path, const std::string& reason) {
        lines << QString::fromStdString(path) + QStringLiteral(": ") + QString::fromStdString(reason);
        ++named;
    };
    for (const auto& [path, reason] : m_skippedFolders)
        addFolder(path, reason);
    for (const LeftOut::Folder& folder : leftOut.firstUnopenedFolders) {
        // A folder may be in both lists; it is dropped here only if path and reason both match.
        if (std::find(m_skippedFolders.begin(), m_skippedFolders.end(), std::pair(folder.path, folder.reason)) == m_skippedFolders.end())
            addFolder(folder.path, folder.reason);
    }
    // With 12 unopened folders and 10 lines written, the closing line speaks of 2 more.
    if (leftOut.unopenedFolders > named)
        lines << QStringLiteral("……及其他%1個資料夾").arg(Count(leftOut.unopenedFolders - named));
    QStringList texts = LeftOutTexts(leftOut);
    // Folders can be skipped during the run while leftOut counts nothing; the box would then have
    // no text.
    if (texts.isEmpty())
        texts << SkippedFoldersText;
    QMessageBox box(m_controls.window);
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setText(texts.join(QLatin1Char('\n')));
    box.setIcon(QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    if (!lines.isEmpty())
        box.setDetailedText(lines.join(QLatin1Char('\n')));
    box.exec();
}

void WindowHost::showLargePage(std::uintmax_t megabytes)
{
    QMessageBox box(m_controls.window);
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setText(QStringLiteral("網頁大小為 %1 MB，瀏覽器可能無法開啟；大型資料夾請改用 corvasel convert --split。").arg(megabytes));
    box.setIcon(QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool WindowHost::yield()
{
    // Once a stop is asked for, each further yield() returns false without painting, until
    // beginRun() clears the flag.
    if (m_stopRequested)
        return false;
    // A repaint needs a due change, a timer not yet started, or a full interval gone by. At 30 ms,
    // a yield 12 ms after the last repaint returns here.
    if (!m_repaintDue && m_sinceRepaint.isValid() && m_sinceRepaint.elapsed() < m_repaintInterval)
        return true;
    showPendingChanges();
    // Paints the window and also runs handlers for input and closing. One of them may call
    // requestStop(), which is why the flag is read again below.
    QCoreApplication::processEvents();
    m_repaintDue = false;
    // Restarted after painting, so a slow repaint does not use up the run's next interval.
    m_sinceRepaint.restart();
    return !m_stopRequested;
}

void WindowHost::beginRun()
{
    // Cleared here and not in endRun(), because showLeftOut() reads the list after the run.
    m_skippedFolders.clear();
    m_running = true;
    m_stopRequested = false;
    // An invalid timer makes the first yield() of the run repaint at once.
    m_sinceRepaint.invalidate();
    m_controls.ProgressBar1->setDisplayHeld(true);
}

void WindowHost::endRun()
{
    m_running = false;
    m_controls.ProgressBar1->setDisplayHeld(false);
    // Brings out what was parked after the last repaint; without it the final texts and lists
    // would not show.
    showPendingChanges();
}

void WindowHost::folderViewChanged()
{
    // Set outside a run too, as showFolders() does nothing without it.
    m_foldersChanged = true;
    if (!m_running)
        showFolders();
}

void WindowHost::fileViewChanged()
{
    m_filesChanged = true;
    if (!m_running)
        showFiles();
}

void WindowHost::showFolders()
{
    if (!m_foldersChanged)
        return;
    // However many changes a run reports between two repaints, the model is refreshed once.
    m_foldersChanged = false;
    m_controls.Dir1Model->refresh();
    m_controls.Dir1->showHighlight();
}

void WindowHost::showFiles()
{
    if (!m_filesChanged)
        return;
    m_filesChanged = false;
    m_controls.File1Model->refresh();
    // The list lays out new rows at its next timer event, and a run's yield
    // paints before that: without this every frame of a run drew no names.
    m_controls.File1->doItemsLayout();
}

void WindowHost::showPendingChanges()
{
    // The optional tells "nothing parked" from an empty text, which still has to clear the box.
    if (m_pendingText4) {
        ShowFromTheStart(m_controls.Text4, QString::fromStdString(*m_pendingText4));
        m_pendingText4.reset();
    }
    if (m_pendingLabel8) {
        m_controls.Label8->setText(QString::fromStdString(*m_pendingLabel8));
        m_pendingLabel8.reset();
    }
    // Called directly, showValue() passes over the hold; this is how the bar moves during a run.
    m_controls.ProgressBar1->showValue();
    showFolders();
    showFiles();
}

} // namespace corvasel
