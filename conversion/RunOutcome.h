#pragma once

#include "LeftOut.h"

#include <cstdint>
#include <string>

namespace corvasel {

struct RunOutcome {
    enum class Kind {
        Refused,  // no page name typed
        Finished, // page and glyphs written
        Failed,   // the failure message was shown
        Stopped,  // the host asked to stop (the program is closing)
    };
    Kind kind = Kind::Refused;
    std::string cause;    // for Failed: the real cause
    std::string pagePath; // for Finished
    std::int64_t files = 0;
    LeftOut leftOut; // for Finished
};

} // namespace corvasel
