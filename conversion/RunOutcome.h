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
        Withheld, // walked, but left entries out: nothing put in place (RunOptions::publishOnlyComplete)
    };
    Kind kind = Kind::Refused;
    std::string cause;       // for Failed: the real cause
    std::string pagePath;    // for Finished and Withheld
    std::string partsFolder; // for a split page: its folder of parts, beside the page
    std::int64_t files = 0;
    LeftOut leftOut; // for Finished and Withheld
};

} // namespace corvasel
