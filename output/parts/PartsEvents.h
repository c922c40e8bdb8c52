#pragma once

#include <functional>
#include <string>

namespace corvasel {

// What a run's work on its folders of parts tells the run's host, and asks
// it. Each may be empty.
struct PartsEvents {
    // Asked between two tries of a lock another run holds: false stops the
    // run. The window repaints here.
    std::function<bool()> carryOn;
    // Told once, when the run has waited about a second for the lock at this path.
    std::function<void(const std::string& lockPath)> waitingForLock;
    // A folder of parts that stays though no reader needs it, as a sentence.
    std::function<void(const std::string& text)> warning;
};

} // namespace corvasel
