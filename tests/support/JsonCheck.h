#pragma once

#include <string>
#include <vector>

namespace corvasel::test {

// Holds a JSON listing against the folders on disk (tests/output/check-json.mjs,
// run in Node): the arguments are the listing's path, the top folders and the
// checker's options. Returns what differs; empty when all checks out.
std::string CheckJsonListing(const std::vector<std::string>& arguments);

} // namespace corvasel::test
