#pragma once

namespace corvasel {

// The exit statuses scripts can rely on.
enum ExitStatus : int {
    ExitSuccess = 0,    // page and glyph files written
    ExitFailure = 1,    // the run failed; nothing half-written is left
    ExitWrongUsage = 2, // the command line was wrong, or no page name was given
    ExitWithheld = 3,   // --strict: the run left entries out and put nothing in place
};

} // namespace corvasel
