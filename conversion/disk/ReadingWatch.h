#pragma once

#include "base/Stopped.h"

#include <chrono>
#include <functional>

namespace corvasel {

// How a run keeps the reading of its tree under control: a tree on a slow
// disk can take seconds to read, and a stop must not wait for it.
struct ReadingWatch {
    // Asked between entries, from any thread; true stops the reading.
    std::function<bool()> stopRequested;
    // Called on the reading thread about every PauseInterval while a
    // read-ahead is still at work, so that a window can repaint; false
    // stops the reading. A read-ahead that ends sooner never calls it.
    std::function<bool()> pause;

    static constexpr std::chrono::milliseconds PauseInterval{50};

    bool stopping() const { return stopRequested && stopRequested(); }
};

} // namespace corvasel
