#pragma once

namespace corvasel {

// Thrown wherever the run is asked to stop (a file's write interrupted, a
// folder's reading, a yield refused): the run catches it once and leaves
// no page behind.
struct Stopped {};

} // namespace corvasel
