#pragma once

#include <functional>
#include <string>

namespace corvasel::test {

// Runs body in a forked child and returns what it returned, or "child failed"
// when the child did not end normally. Whatever the child changes (its user,
// its mount namespace, its working folder) dies with it.
std::string InChild(const std::function<std::string()>& body);

// In a child: gives up root for the user nobody, where the tests run as root.
// Returns false when that fails.
bool BecomeOrdinaryUser();

} // namespace corvasel::test
