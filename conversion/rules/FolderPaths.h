#pragma once

#include <string>

namespace corvasel {

// The path of an entry of folder ("/" has no "/" added).
std::string ChildPath(const std::string& folder, const std::string& name);

// The last component of a path: a name for a full path, the path itself for
// a name.
std::string LastComponent(const std::string& path);

// Whether path is folder or lies below it (both normal absolute paths).
bool IsAtOrBelow(const std::string& path, const std::string& folder);

// The part of path below folder ("sub/deeper"); empty for folder itself.
// path must be at or below folder.
std::string PathBelow(const std::string& path, const std::string& folder);

} // namespace corvasel
