#pragma once

#include "ConvertRequest.h"

#include <cstdio>
#include <memory>

namespace corvasel {

class ConsoleHost;
class ProgressLine;
struct RunOutcome;

// `corvasel convert`: one conversion run with the request's inputs, reported
// on the standard streams and in the exit status.
class ConvertCommand {
public:
    explicit ConvertCommand(ConvertRequest request);

    // Runs and reports; returns the exit status.
    int run();

    // The progress line is for a person watching standard error.
    static bool WantsProgressLine(const ConvertRequest& request);

private:
    static std::unique_ptr<ProgressLine> MakeProgressLine();
    int report(const RunOutcome& outcome, const ConsoleHost& host) const;
    int reportFinished(const RunOutcome& outcome, const ConsoleHost& host) const;
    int reportWithheld(const RunOutcome& outcome) const;
    int reportMessages(const ConsoleHost& host, int status) const;
    int reportFailure(const std::string& cause) const;

    ConvertRequest m_request;
};

} // namespace corvasel
