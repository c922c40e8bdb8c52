#pragma once

#include "PartsEvents.h"

#include <functional>
#include <string>

namespace corvasel {

class OutputFolder;

// Puts a page without parts in place by calling putPageInPlace. Where split
// pages were written to its name before (their lock stands beside it), that
// is done under the lock, and then their folders of parts go but the one of
// the page it replaced, which stays for readers who have that page open
// until the next run; the lock goes with the last of them, and the script
// that named their current folder goes before any. A folder that
// stays though no reader needs it is told to the warning event. Throws what
// putPageInPlace throws, and Stopped while it waits for the lock.
void PutOnePageInPlace(const OutputFolder& folder, const std::string& pageBase, const std::string& pageName, const PartsEvents& events,
                       const std::function<void()>& putPageInPlace);

} // namespace corvasel
