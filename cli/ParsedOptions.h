#pragma once

#include "ConvertRequest.h"

#include <string>
#include <vector>

namespace corvasel {

// What the options read so far have set: the request, and what the request
// cannot tell by itself.
struct ParsedOptions {
    ConvertRequest request;
    bool help = false;                     // -h, --help: print the help instead
    bool version = false;                  // --version: print the version instead
    bool patternGiven = false;             // a further --pattern adds to the ones before
    bool jsonGiven = false;                // also --json= with an empty FILE, refused later
    std::vector<std::string> webAddresses; // --base-url as given, [FOLDER=]URL
};

} // namespace corvasel
