#pragma once

#include "ConvertRequest.h"
#include "conversion/ConversionHost.h"
#include "conversion/disk/DirectoryReader.h"
#include "conversion/FileView.h"
#include "conversion/FolderView.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

class ProgressLine;
class StopSignals;

// The run's controls for a terminal: the inputs come from the command line,
// the walks' status, progress and percentage go to the progress line (if
// any), and the texts the run leaves behind are kept for the report. Each
// folder the run leaves out gets one warning line on standard error.
class ConsoleHost : public ConversionHost {
public:
    using Sink = std::function<void(std::string_view)>;

    // progress may be null: then nothing is shown while the run works.
    // warnings receives the warning lines; by default standard error.
    ConsoleHost(const ConvertRequest& request, ProgressLine* progress, const StopSignals& stop, Sink warnings = {});
    ~ConsoleHost() override;
    ConsoleHost(const ConsoleHost&) = delete;
    ConsoleHost& operator=(const ConsoleHost&) = delete;

    // Makes the request's folder the highlighted top folder. Throws
    // std::system_error when it cannot be read.
    void openTopFolder();

    std::string typedName() const override { return m_request.name; }
    std::string depthText() const override { return m_request.depth; }
    bool relativeLinks() const override { return m_request.relative; }
    RunOptions runOptions() const override { return m_request.options; }
    FolderView& folderView() override { return m_folders; }
    FileView& fileView() override { return m_files; }

    void setVisible(Control control, bool visible) override;
    void setEnabled(Control, bool) override {}
    void setLocked(Control, bool) override {}
    void setText(Control control, const std::string& text) override;

    void setProgressMax(double max) override;
    void setProgressMin(double) override {}
    double progressValue() const override { return m_progressValue; }
    void setProgressValue(double value) override;

    void loadPreview(const std::string&) override {} // no preview pane here
    void showMessage(const Message& message) override;
    void folderSkipped(const std::string& path, const std::string& reason) override;
    void warning(const std::string& text) override;
    bool yield() override;
    bool stopRequested() const override;

    // The status line as the run left it: the completion count after a finished run.
    const std::string& statusText() const { return m_statusText; }
    const std::vector<Message>& messages() const { return m_messages; }
    const std::vector<std::string>& skippedFolders() const { return m_skippedFolders; }

    // The warning line for a folder left out: control characters in the path
    // are shown as "?", so that a hostile name cannot drive the terminal.
    static std::string WarningLine(const std::string& path, const std::string& reason);

private:
    void applyFileSwitches();
    void writeWarning(std::string line);
    void finishProgress();

    ConvertRequest m_request;
    ProgressLine* m_progress;
    const StopSignals& m_stop;
    DirectoryReader m_reader;
    FileView m_files;
    FolderView m_folders;
    bool m_generating = false;
    double m_progressValue = 0;
    std::string m_statusText;
    std::vector<Message> m_messages;
    Sink m_warnings;
    bool m_progressFinished = false;
    std::vector<std::string> m_pendingWarnings; // held while the progress line shows
    std::vector<std::string> m_skippedFolders;
};

} // namespace corvasel
