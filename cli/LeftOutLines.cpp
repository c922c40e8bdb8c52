/*
 * Turns a run's counts of left-out entries into lines for standard error, one for each kind whose
 * count is above zero, in a fixed order. The lines carry no line break, so the caller adds it.
 * Kinds that a switch can list name that switch.
 */
#include "LeftOutLines.h"

#include "TerminalText.h"

namespace corvasel {

namespace {

// "1 read-only file", "2 read-only files".
std::string Counted(std::int64_t count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The option goes in the brackets as given, and the pronoun follows the count.
std::string ListedBy(std::int64_t count, const char* option) { return std::string(" (") + option + (count == 1 ? " lists it)" : " lists them)"); }

std::string NamedFolders(const LeftOut& leftOut)
{
    std::string names;
    for (const LeftOut::Folder& folder : leftOut.firstUnopenedFolders)
        names += (names.empty() ? "" : ", ") + PrintableText(folder.path);
    // With 5 unopened folders and 3 of them named, " and 2 more" follows. The cast keeps the
    // list's size from making the subtraction unsigned.
    const auto unnamed = leftOut.unopenedFolders - static_cast<std::int64_t>(leftOut.firstUnopenedFolders.size());
    if (unnamed > 0)
        names += " and " + std::to_string(unnamed) + " more";
    return names;
}

} // namespace

std::vector<std::string> LeftOutLines(const LeftOut& leftOut, LeftOutKinds kinds)
{
    const std::string start = "corvasel: left out: ";
    // Guards the kinds a switch can list; unopened folders and vanished entries are reported
    // either way.
    const bool byChoice = kinds == LeftOutKinds::All;
    std::vector<std::string> lines;
    if (byChoice && leftOut.readOnlyFiles > 0)
        lines.push_back(start + Counted(leftOut.readOnlyFiles, "read-only file", "read-only files") + ListedBy(leftOut.readOnlyFiles, "--read-only"));
    if (byChoice && leftOut.protectedFiles > 0)
        lines.push_back(start + Counted(leftOut.protectedFiles, "file you may not read", "files you may not read")
                        + ListedBy(leftOut.protectedFiles, "--protected"));
    if (leftOut.unopenedFolders > 0)
        lines.push_back(start + Counted(leftOut.unopenedFolders, "folder that could not be opened", "folders that could not be opened") + ": "
                        + NamedFolders(leftOut));
    if (byChoice && leftOut.danglingLinks > 0)
        lines.push_back(start + Counted(leftOut.danglingLinks, "dangling symlink", "dangling symlinks")
                        + ListedBy(leftOut.danglingLinks, "--dangling"));
    if (leftOut.vanished > 0)
        lines.push_back(start + Counted(leftOut.vanished, "entry that vanished during the run", "entries that vanished during the run"));
    return lines;
}

} // namespace corvasel
