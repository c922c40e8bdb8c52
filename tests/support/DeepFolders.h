#pragma once

#include <string>
#include <vector>

namespace corvasel::test {

// Makes folders one inside the other below `folder` until the deepest one's
// path is at least `length` bytes long, and an empty file of each of `files`
// in the deepest one; returns that folder's path. Each folder is made
// relative to its parent, so the path may be far longer than PATH_MAX.
std::string MakeDeepFolders(const std::string& folder, std::size_t length, const std::vector<std::string>& files = {});

} // namespace corvasel::test
