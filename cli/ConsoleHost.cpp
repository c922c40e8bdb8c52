#include "ConsoleHost.h"

#include "ProgressLine.h"
#include "StandardError.h"
#include "StopSignals.h"
#include "TerminalText.h"
#include "conversion/RunTexts.h"
#include "conversion/listings/ListingInputs.h"

#include <ctime>

namespace corvasel {

ConsoleHost::ConsoleHost(const ConvertRequest& request, ProgressLine* progress, const StopSignals& stop, Sink warnings)
    : m_request(request)
    , m_progress(progress)
    , m_stop(stop)
    , m_sources(m_reader)
    , m_files(m_sources)
    , m_folders(m_sources, m_files)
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

std::string ConsoleHost::WaitingLine(const std::string& lockPath)
{
    return "corvasel: waiting for " + PrintableText(lockPath) + ": another run to the same page holds it\n";
}

void ConsoleHost::applyFileSwitches()
{
    m_files.setPattern(m_request.pattern);
    FileSwitches switches;
    switches.system = m_request.system;
    switches.readOnly = m_request.readOnly;
    switches.protectedFiles = m_request.protectedFiles;
    switches.hidden = m_request.hidden;
    switches.danglingLinks = m_request.danglingLinks;
    m_files.setSwitches(switches);
}

void ConsoleHost::openTopFolder()
{
    // A freshly written path leaves the folder's own entry highlighted,
    // which is what the run takes as the top folder. The run reads the
    // folder itself, so it is only opened here.
    m_folders.setPathUnread(m_request.folder.empty() ? "." : m_request.folder);
    if (m_request.listings.empty())
        return;
    m_request.options.listingFolders = AddListings(m_sources, m_request.listings, std::time(nullptr), [this] { return m_stop.requested(); });
    m_request.options.highlightedIsTop = !m_request.folder.empty();
}

DepthChoice ConsoleHost::depthChoice() const
{
    return m_request.depthLimit ? DepthChoice::Limit(*m_request.depthLimit) : DepthChoice::BoxText(m_request.depth);
}

void ConsoleHost::countingFolder()
{
    m_statusText = CountingText;
    if (m_progress)
        m_progress->countFolder(CountingText);
}

void ConsoleHost::listingStarted(std::int64_t total)
{
    m_total = total;
    if (m_progress)
        m_progress->startGenerating(static_cast<double>(total));
}

void ConsoleHost::fileListed(std::string_view name, double done, std::int64_t total)
{
    m_statusText = name;
    m_progressValue = done;
    const std::string percent = PercentText(done, total);
    if (!m_progress)
        return;
    m_progress->setFile(name);
    if (total != m_total) {
        m_total = total;
        m_progress->startGenerating(static_cast<double>(total));
    }
    m_progress->setDone(done);
    m_progress->setPercent(percent);
}

void ConsoleHost::listingSettled(std::int64_t total)
{
    m_total = total;
    if (!m_progress)
        return;
    m_progress->startGenerating(static_cast<double>(total));
    if (total > 0)
        m_progress->setPercent("100");
}

// The wait notice goes away when both walks are over.
void ConsoleHost::pageWritten() { finishProgress(); }

void ConsoleHost::runFinished(const std::string&, double files) { m_statusText = CompletionCountText(files); }

// The walks are over all the same.
void ConsoleHost::pageWithheld() { finishProgress(); }

// The window's box shows its text alone; here the cause follows, as it
// follows a failure's.
void ConsoleHost::runRefused(const Message& message)
{
    Message withCause = message;
    if (withCause.detail.empty())
        withCause.detail = "NAME is empty (or blanks only): give the page's name";
    keepMessage(withCause);
}

void ConsoleHost::runFailed(const Message& message) { keepMessage(message); }

void ConsoleHost::keepMessage(const Message& message)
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

// Written at once, also in the middle of the run: the line of progress is
// taken off for it and drawn again below it.
void ConsoleHost::waitingForLock(const std::string& lockPath)
{
    if (m_progress && !m_progressFinished)
        m_progress->erase();
    m_warnings(WaitingLine(lockPath));
}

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
