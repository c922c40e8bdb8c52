#include "ConvertCommand.h"

#include "ConsoleHost.h"
#include "ExitStatus.h"
#include "LargePageWarning.h"
#include "LeftOutLines.h"
#include "ProgressLine.h"
#include "StandardError.h"
#include "StopSignals.h"
#include "TerminalText.h"
#include "conversion/Conversion.h"
#include "conversion/RunTexts.h"
#include "base/Stopped.h"
#include "conversion/listings/BadListing.h"
#include "output/listing/ListingFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvasel {

namespace {

int TerminalColumns()
{
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        const int value = std::atoi(columns);
        if (value > 0)
            return value;
    }
    return 80;
}

// Causes carry names from the tree: their control characters must not reach
// the terminal.
void PrintError(const std::string& line) { WriteToStandardError(PrintableText(line) + "\n"); }

bool ListsToStandardOutput(const ConvertRequest& request) { return request.options.jsonPath == ListingFile::StandardOutput; }

bool IsFolder(const std::string& path, struct stat& status) { return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode); }

// A NAME without "/" puts the page into FOLDER, which surprises whoever
// meant a folder of that name here.
std::string FolderNameHint(const ConvertRequest& request)
{
    struct stat named {};
    struct stat top {};
    const std::string& name = request.name;
    if (name.empty() || name.find('/') != std::string::npos || !IsFolder(name, named))
        return {};
    if (IsFolder(request.folder, top) && top.st_dev == named.st_dev && top.st_ino == named.st_ino)
        return {}; // it went there
    return "corvasel: hint: a NAME without \"/\" puts the page into FOLDER; '" + PrintableText(name) + "/index' puts it into the folder '"
        + PrintableText(name) + "' here\n";
}

// Where the page went, and its parts.
std::string WrittenLines(const RunOutcome& outcome, const ConvertRequest& request)
{
    std::string lines = "corvasel: wrote " + PrintableText(outcome.pagePath);
    if (!outcome.partsFolder.empty())
        lines += " and its parts in " + PrintableText(outcome.partsFolder);
    return lines + "\n" + FolderNameHint(request);
}

// While the listing goes to standard output, a reader that goes away fails
// the run, which then cleans up, instead of ending the process on the spot.
class BrokenPipeAsError {
public:
    explicit BrokenPipeAsError(bool active)
        : m_active(active)
    {
        if (m_active)
            m_previous = std::signal(SIGPIPE, SIG_IGN);
    }
    ~BrokenPipeAsError()
    {
        if (m_active)
            std::signal(SIGPIPE, m_previous);
    }
    BrokenPipeAsError(const BrokenPipeAsError&) = delete;
    BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;

private:
    bool m_active;
    void (*m_previous)(int) = SIG_DFL;
};

} // namespace

ConvertCommand::ConvertCommand(ConvertRequest request)
    : m_request(std::move(request))
{
}

bool ConvertCommand::WantsProgressLine(const ConvertRequest& request) { return !request.quiet && ::isatty(STDERR_FILENO) == 1; }

std::unique_ptr<ProgressLine> ConvertCommand::MakeProgressLine() { return std::make_unique<ProgressLine>(WriteToStandardError, TerminalColumns); }

int ConvertCommand::run()
{
    const StopSignals stop;
    const BrokenPipeAsError brokenPipe(ListsToStandardOutput(m_request));
    const std::unique_ptr<ProgressLine> progress = WantsProgressLine(m_request) ? MakeProgressLine() : nullptr;
    ConsoleHost host(m_request, progress.get(), stop);
    try {
        host.openTopFolder();
    } catch (const Stopped&) {
        stop.endProcess(); // nothing was written
    } catch (const BadListing& error) {
        // Not the run's failure: nothing has been written.
        PrintError(std::string("corvasel: ") + error.what());
        return error.atStart() ? ExitWrongUsage : ExitFailure;
    } catch (const std::exception& error) {
        if (stop.requested())
            stop.endProcess();
        return reportFailure(error.what());
    }

    Conversion conversion(host);
    const RunOutcome outcome = conversion.RunConversion();
    if (outcome.kind == RunOutcome::Kind::Finished)
        stop.blockFromNowOn();
    if (progress)
        progress->clear();
    // A signal stops a run that has not put its page in place, also where it
    // ended a blocked call that the run then reported as failed.
    if (outcome.kind != RunOutcome::Kind::Finished && stop.requested())
        stop.endProcess();
    return report(outcome, host);
}

int ConvertCommand::report(const RunOutcome& outcome, const ConsoleHost& host) const
{
    switch (outcome.kind) {
    case RunOutcome::Kind::Finished: return reportFinished(outcome, host);
    case RunOutcome::Kind::Withheld: return reportWithheld(outcome);
    case RunOutcome::Kind::Refused: return reportMessages(host, ExitWrongUsage);
    case RunOutcome::Kind::Failed:
    case RunOutcome::Kind::Stopped: break;
    }
    if (host.messages().empty())
        return reportFailure(outcome.cause.empty() ? "the run stopped" : outcome.cause);
    return reportMessages(host, ExitFailure);
}

int ConvertCommand::reportFinished(const RunOutcome& outcome, const ConsoleHost& host) const
{
    // A warning, so also with --quiet.
    WriteToStandardError(LargePageWarningFor(outcome.pagePath));
    if (!m_request.quiet) {
        const std::string lines = host.statusText() + "\n" + WrittenLines(outcome, m_request);
        // Standard output may be the listing's.
        FILE* const stream = ListsToStandardOutput(m_request) ? stderr : stdout;
        if (std::fputs(lines.c_str(), stream) == EOF || std::fflush(stream) != 0) {
            PrintError(std::string("corvasel: cannot write the result: ") + std::strerror(errno));
            return ExitFailure;
        }
    }
    // What was left out comes after the count. Under --quiet only what the
    // run could not read, which needs a person: a scheduled job then mails
    // only when something needs a look.
    for (const std::string& line : LeftOutLines(outcome.leftOut, m_request.quiet ? LeftOutKinds::Unreadable : LeftOutKinds::All))
        WriteToStandardError(line + "\n");
    return ExitSuccess;
}

// --strict: the job fails, so why is said also under --quiet.
int ConvertCommand::reportWithheld(const RunOutcome& outcome) const
{
    for (const std::string& line : LeftOutLines(outcome.leftOut))
        WriteToStandardError(line + "\n");
    WriteToStandardError("corvasel: the page was not put in place (--strict), as entries were left out; an earlier page stays as it was\n");
    return ExitWithheld;
}

// The run's message boxes, one text per line, each followed by its cause.
int ConvertCommand::reportMessages(const ConsoleHost& host, int status) const
{
    for (const Message& message : host.messages()) {
        PrintError(message.text);
        if (!message.detail.empty())
            PrintError("corvasel: " + message.detail);
    }
    return status;
}

int ConvertCommand::reportFailure(const std::string& cause) const
{
    PrintError(FailureMessage); // the run's own text, also for a folder that cannot even be opened
    PrintError("corvasel: " + cause);
    return ExitFailure;
}

} // namespace corvasel
