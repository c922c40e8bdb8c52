#pragma once

#include <csignal>

namespace corvasel {

// Blocks every signal on this thread for the scope: a thread started inside
// inherits the mask, so stop signals keep reaching the thread that can be
// blocked in an open or a write and must see EINTR.
class AllSignalsBlocked {
public:
    AllSignalsBlocked();
    ~AllSignalsBlocked();
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

private:
    sigset_t m_previous;
};

} // namespace corvasel
