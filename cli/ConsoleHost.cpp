#include "ConsoleHost.h"

#include "ProgressLine.h"
#include "StandardError.h"
#include "StopSignals.h"
#include "TerminalText.h"

namespace corvasel {

ConsoleHost::ConsoleHost(const ConvertRequest& request, ProgressLine* progress, const StopSignals& stop, Sink warnings)
    : m_request(request)
    , m_progress(progress)
    , m_stop(stop)
    , m_files(m_reader)
    , m_folders(m_reader, m_files)
    , m_warnings(warnings ? std::move(warnings) : Sink(WriteToStandardError))
{
    applyFileSwitches();
}

ConsoleHost::~ConsoleHost()
{
    if (!m_pendingWarnings.empty())
        finishProgress();
}

std::string ConsoleHost::WarningLine(const std::string& path, const std::string& reason)
{
    return "corvasel: warning: skipped folder " + PrintableText(path) + ": " + PrintableText(reason) + "\n";
}

void ConsoleHost::applyFileSwitches()
{
    m_files.setPattern(m_request.pattern);
    FileSwitches switches;
    switches.system = m_request.system;
    switches.readOnly = m_request.readOnly;
    switches.protectedFiles = m_request.protectedFiles;
    switches.hidden = m_request.hidden;
    m_files.setSwitches(switches);
}

void ConsoleHost::openTopFolder()
{
    // A freshly written path leaves the folder's own entry highlighted,
    // which is what the run takes as the top folder. The run reads the
    // folder itself, so it is only opened here.
    m_folders.setPathUnread(m_request.folder);
}

void ConsoleHost::setVisible(Control control, bool visible)
{
    // The wait notice goes away when both walks are over.
    if (control == Control::Text3 && !visible)
        finishProgress();
}

void ConsoleHost::setText(Control control, const std::string& text)
{
    if (control == Control::Text4) {
        m_statusText = text;
        if (m_progress) {
            // Before the bar has its range the walk is counting; after, the
            // status is the file just listed.
            if (m_generating)
                m_progress->setFile(text);
            else
                m_progress->countFolder(text);
        }
    } else if (control == Control::Label8 && m_progress) {
        m_progress->setPercent(text);
    }
}

void ConsoleHost::setProgressMax(double max)
{
    m_generating = true;
    if (m_progress)
        m_progress->startGenerating(max);
}

void ConsoleHost::setProgressValue(double value)
{
    m_progressValue = value;
    if (m_progress)
        m_progress->setDone(value);
}

void ConsoleHost::showMessage(const Message& message)
{
    finishProgress(); // the message must not land in the middle of the line
    m_messages.push_back(message);
}

void ConsoleHost::folderSkipped(const std::string& path, const std::string& reason)
{
    m_skippedFolders.push_back(path);
    writeWarning(WarningLine(path, reason));
}

void ConsoleHost::warning(const std::string& text) { writeWarning("corvasel: warning: " + PrintableText(text) + "\n"); }

// Written at once, unless it would land in the middle of the progress line:
// then as soon as the line is gone.
void ConsoleHost::writeWarning(std::string line)
{
    if (m_progress && !m_progressFinished)
        m_pendingWarnings.push_back(std::move(line));
    else
        m_warnings(line);
}

bool ConsoleHost::yield()
{
    if (m_progress)
        m_progress->tick(ProgressLine::Clock::now());
    if (m_stop.requested()) {
        finishProgress(); // the warnings come out before the signal ends the process
        return false;
    }
    return true;
}

bool ConsoleHost::stopRequested() const { return m_stop.requested(); }

void ConsoleHost::finishProgress()
{
    if (m_progress)
        m_progress->clear();
    m_progressFinished = true;
    for (const std::string& line : m_pendingWarnings)
        m_warnings(line);
    m_pendingWarnings.clear();
}

} // namespace corvasel
