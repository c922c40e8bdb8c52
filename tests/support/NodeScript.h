#pragma once

#include <string>
#include <vector>

// Declared only in a build with the browser tests, so that a test using it
// outside #if CORVASEL_BROWSER_TESTS does not compile.
#if CORVASEL_BROWSER_TESTS
namespace corvasel::test {

// Runs a checker script in the Node the build found, with the arguments
// quoted for the shell. Returns what it printed when it failed; empty when it
// succeeded.
std::string RunNodeChecker(const std::string& script, const std::vector<std::string>& arguments);

} // namespace corvasel::test
#endif
