#pragma once

#include <string>
#include <vector>

// Declared only in a build with the browser tests, so that a test using it
// outside #if CORVASEL_BROWSER_TESTS does not compile.
#if CORVASEL_BROWSER_TESTS
namespace corvasel::test {

// Holds a JSON listing against the folders on disk (tests/output/check-json.mjs,
// run in Node): the arguments are the listing's path, the top folders and the
// checker's options. Returns what differs; empty when all checks out.
std::string CheckJsonListing(const std::vector<std::string>& arguments);

} // namespace corvasel::test
#endif
