#pragma once

#include <csignal>

namespace corvasel {

// While it lives, an interrupt, a hang-up or a termination request only asks
// the run to stop at its next yield, so that the run can remove its
// temporary page instead of leaving it half-written. One at a time.
// The handlers do not restart system calls: an open or write that blocks
// (a pipe, a hung network file system) returns, so the run can stop.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // From any thread.
    bool requested() const;
    // The signal that asked, 0 if none did.
    int signal() const;

    // Holds back the three signals until the process ends: once the page is
    // in place, a late signal must not turn a success into an interruption.
    void blockFromNowOn() const;

    // Ends the process by the signal that asked, so that the caller sees the
    // usual status of an interrupted program.
    [[noreturn]] void endProcess() const;

private:
    struct sigaction m_previous[3]{};
};

} // namespace corvasel
