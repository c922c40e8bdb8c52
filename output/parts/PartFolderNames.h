#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvasel {

// The names a split page's folders of parts, their marks and their lock go
// by: "NAME.parts-RUN/" beside the page NAME.html, where RUN is a run's id
// (its start in UTC to the second and eight random hex digits), the mark
// inside it, the lock ".NAME.parts.lock" beside it, and beside it too the
// script ".NAME.parts-current.js" that names the page's current folder.

// What a run marks its folder with as it publishes it, so that a walk knows
// it for a folder of parts (while the run works, the lock beside it tells);
// earlier runs marked theirs with the other name.
inline constexpr const char* PartsMark = ".corvasel-parts";
inline constexpr const char* EarlierPartsMark = ".published";

// A new run's id, of RunIdLength characters.
inline constexpr std::size_t RunIdLength = 23;
std::string NewRunId();
bool IsRunId(std::string_view id);

// Whether a folder's name is that of a folder of parts of the page whose
// name, without ".html", is pageBase.
bool IsPartFolderName(std::string_view name, std::string_view pageBase);
// The page, without ".html", whose folder of parts the name is; none when
// it is no such name.
std::optional<std::string_view> PageBaseOfPartFolder(std::string_view name);

std::string PartsLockName(std::string_view pageBase);
// Whether a file's name is that of some page's lock.
bool IsPartsLockName(std::string_view name);

std::string CurrentPartsScriptName(std::string_view pageBase);
// Whether a file's name is that of some page's script of its current folder.
bool IsCurrentPartsScriptName(std::string_view name);

// Whether the folder name in parent (a path) is some page's folder of parts:
// its name says so, and it holds a mark or the page's lock stands beside
// it. A folder of that name that is neither stays an ordinary folder.
bool IsPartFolderAt(const std::string& parent, std::string_view name);

} // namespace corvasel
