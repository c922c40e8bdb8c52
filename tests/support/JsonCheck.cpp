/*
 * Hands the JSON checker script and the caller's arguments to RunNodeChecker.
 */
#include "JsonCheck.h"

#include "NodeScript.h"

namespace corvasel::test {

std::string CheckJsonListing(const std::vector<std::string>& arguments) { return RunNodeChecker(CORVASEL_CHECK_JSON, arguments); }

} // namespace corvasel::test
