#pragma once

#include "WindowControls.h"
#include "conversion/ControlsHost.h"
#include "conversion/LeftOut.h"

#include <QElapsedTimer>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvasel {

class FileView;
class FolderView;

// A conversion run's view of Form1. While a run works, the texts that change
// with every file (status line, percentage, bar) and the two lists reach the
// screen at most once per repaint interval, at a yield: a run of many files
// then costs hardly more than one without a window, and still visibly moves.
class WindowHost final : public ControlsHost {
public:
    static constexpr int DefaultRepaintInterval = 30; // milliseconds

    WindowHost(const WindowControls& controls, FolderView& folders, FileView& files);

    std::string typedName() const override;
    DepthChoice depthChoice() const override;
    bool relativeLinks() const override;
    FolderView& folderView() override { return m_folders; }
    FileView& fileView() override { return m_files; }

    void setVisible(Control control, bool visible) override;
    void setEnabled(Control control, bool enabled) override;
    void setLocked(Control control, bool locked) override;
    void setText(Control control, const std::string& text) override;

    void setProgressMax(double max) override;
    void setProgressMin(double min) override;
    double progressValue() const override;
    void setProgressValue(double value) override;

    void loadPreview(const std::string& pagePath) override;
    void showMessage(const Message& message) override;
    void folderSkipped(const std::string& path, const std::string& reason) override;
    bool yield() override;

    void beginRun();
    void endRun();
    bool isRunning() const { return m_running; }

    // The folders the last run left out, each with its reason.
    const std::vector<std::pair<std::string, std::string>>& skippedFolders() const { return m_skippedFolders; }
    // After a finished run that left entries out (folders it could not open,
    // files the unticked read-only and protected boxes keep out, dangling
    // links, entries that vanished): one information box, one line a kind,
    // the folders in its detail text.
    void showLeftOut(const LeftOut& leftOut);
    // After a finished run whose page is larger than browsers open: one more
    // information box, which names the split page of the command line.
    void showLargePage(std::uintmax_t megabytes);

    // The program is closing: the run stops at its next yield.
    void requestStop() { m_stopRequested = true; }
    bool stopRequested() const override { return m_stopRequested; }

    // The views changed: the lists show it now, or at the next repaint during a run.
    void folderViewChanged();
    void fileViewChanged();

    void setRepaintInterval(int milliseconds) { m_repaintInterval = milliseconds; }

private:
    QWidget* widgetOf(Control control) const;
    void applyText(Control control, const QString& text);
    void showFolders();
    void showFiles();
    void showPendingChanges();

    WindowControls m_controls;
    FolderView& m_folders;
    FileView& m_files;

    bool m_running = false;
    // Atomic: the threads that read the tree ahead ask it too.
    std::atomic<bool> m_stopRequested{false};
    bool m_repaintDue = false; // something a person must see at once changed
    int m_repaintInterval = DefaultRepaintInterval;
    QElapsedTimer m_sinceRepaint;

    bool m_foldersChanged = false;
    bool m_filesChanged = false;
    std::optional<std::string> m_pendingText4;
    std::optional<std::string> m_pendingLabel8;

    std::vector<std::pair<std::string, std::string>> m_skippedFolders;
};

} // namespace corvasel
