#pragma once

#include "ConvertRequest.h"
#include "conversion/ConversionHost.h"
#include "conversion/disk/DirectoryReader.h"
#include "conversion/listings/CombinedSource.h"
#include "conversion/FileView.h"
#include "conversion/FolderView.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

class ProgressLine;
class StopSignals;

// The run for a terminal: the inputs come from the command line, the walks'
// progress goes to the progress line (if any), and the completion count and
// messages the run leaves behind are kept for the report. Each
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

    // Makes the request's folder the highlighted top folder (the current
    // folder where only listings are given), and reads the listings.
    // Throws std::system_error when the folder cannot be read, BadListing
    // for a listing that cannot, Stopped when a stop signal came meanwhile.
    void openTopFolder();

    std::string typedName() const override { return m_request.name; }
    DepthChoice depthChoice() const override;
    bool relativeLinks() const override { return m_request.relative; }
    RunOptions runOptions() const override { return m_request.options; }
    FolderView& folderView() override { return m_folders; }
    FileView& fileView() override { return m_files; }
    double progressValue() const override { return m_progressValue; }

    void runStarted() override {}
    void inputsTaken() override {}
    void outputFolderChosen(const std::string&) override {}
    void countingFolder() override;
    void listingStarted(std::int64_t total) override;
    void fileListed(std::string_view name, double done, std::int64_t total) override;
    void listingSettled(std::int64_t total) override;
    void pageWritten() override;
    void runFinished(const std::string& pagePath, double files) override;
    void pageWithheld() override;
    void runRefused(const Message& message) override;
    void runFailed(const Message& message) override;
    void folderSkipped(const std::string& path, const std::string& reason) override;
    void warning(const std::string& text) override;
    void waitingForLock(const std::string& lockPath) override;
    bool yield() override;
    bool stopRequested() const override;

    // The status line as the run left it: the completion count after a finished run.
    const std::string& statusText() const { return m_statusText; }
    const std::vector<Message>& messages() const { return m_messages; }
    const std::vector<std::string>& skippedFolders() const { return m_skippedFolders; }

    // The warning line for a folder left out: control characters in the path
    // are shown as "?", so that a hostile name cannot drive the terminal.
    static std::string WarningLine(const std::string& path, const std::string& reason);
    // The line for a run that waits for another run's lock.
    static std::string WaitingLine(const std::string& lockPath);

private:
    void applyFileSwitches();
    void writeWarning(std::string line);
    void finishProgress();
    void keepMessage(const Message& message);

    ConvertRequest m_request;
    ProgressLine* m_progress;
    const StopSignals& m_stop;
    DirectoryReader m_reader;
    CombinedSource m_sources; // the disk's and the listings'
    FileView m_files;
    FolderView m_folders;
    double m_progressValue = 0;
    std::int64_t m_total = 0; // the bar's range as the listing walk gave it
    std::string m_statusText;
    std::vector<Message> m_messages;
    Sink m_warnings;
    bool m_progressFinished = false;
    std::vector<std::string> m_pendingWarnings; // held while the progress line shows
    std::vector<std::string> m_skippedFolders;
};

} // namespace corvasel
