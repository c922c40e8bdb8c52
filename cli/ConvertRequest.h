#pragma once

#include "conversion/RunOptions.h"
#include "conversion/listings/ListingInputs.h"
#include "conversion/rules/DepthLimit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvasel {

// What `corvasel convert` was asked to do: the same inputs the window's
// controls give a run, starting from the window's own initial values.
struct ConvertRequest {
    std::string folder;                    // the (first) top folder
    std::string name;                      // as it would be typed into the name box
    std::string depth{UnlimitedDepthText}; // the depth box's text, as given
    // The limit read from it, once the command line has checked it; a
    // request no command line checked has its text read by the run.
    std::optional<std::int64_t> depthLimit;
    std::string pattern = "*.*"; // the file pattern box
    bool relative = false;       // links relative to the top folder
    bool system = false;         // the four attribute switches
    bool readOnly = false;
    bool protectedFiles = false;
    bool hidden = false;
    bool danglingLinks = false;         // listed, as no control of the window can ask
    bool quiet = false;                 // nothing on success: no progress line, no count, nothing left out by choice
    RunOptions options;                 // what the window has no control for (--strict too); further FOLDERs too
    std::vector<ListingInput> listings; // --listing, in order; FOLDER may then be empty
};

} // namespace corvasel
