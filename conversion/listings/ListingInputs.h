#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace corvasel {

class CombinedSource;

// A listing made elsewhere, as the command line names it.
struct ListingInput {
    std::string label; // the top folder's caption; empty: the listing's own
    std::string file;  // "-": standard input
};

// Reads each listing whole into a temporary file of its own and adds it to
// the source, at a root path no folder of the disk has. Returns the root
// paths, in order: the listings' top folders. Throws BadListing (atStart
// for a file that cannot be opened or holds no listing), or Stopped when
// stop (asked from the reading threads) says true.
std::vector<std::string> AddListings(CombinedSource& source, const std::vector<ListingInput>& inputs, std::time_t now,
                                     const std::function<bool()>& stop = {});

} // namespace corvasel
