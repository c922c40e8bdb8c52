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
        const std::string line = host.statusText() + "\n";
        // Standard output may be the listing's.
        FILE* const stream = ListsToStandardOutput(m_request) ? stderr : stdout;
        if (std::fputs(line.c_str(), stream) == EOF || std::fflush(stream) != 0) {
            PrintError(std::string("corvasel: cannot write the result: ") + std::strerror(errno));
            return ExitFailure;
        }
    }
    // What was left out comes after the count, also under --quiet: a
    // scheduled job's log is where it is read.
    for (const std::string& line : LeftOutLines(outcome.leftOut))
        WriteToStandardError(line + "\n");
    if (m_request.strict && outcome.leftOut.any()) {
        WriteToStandardError("corvasel: the page was written but is incomplete (exit status 1 for --strict)\n");
        return ExitFailure;
    }
    return ExitSuccess;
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
