#pragma once

#include <string>
#include <vector>

namespace corvasel::test {

// Runs a checker script in the Node the build found, with the arguments
// quoted for the shell. Returns what it printed when it failed; empty when it
// succeeded.
std::string RunNodeChecker(const std::string& script, const std::vector<std::string>& arguments);

} // namespace corvasel::test
