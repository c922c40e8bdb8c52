/*
 * Answers by name alone whether a file of one folder is left out, joining the exclusions with the
 * names of the run's outputs and of parts files.
 */
#include "LeftOutNames.h"

#include "conversion/rules/NameExclusions.h"
#include "output/parts/PartFolderNames.h"

#include <algorithm>
#include <utility>

namespace corvasel {

namespace {

bool IsAmong(const std::vector<std::string>& names, std::string_view name)
{
    return !names.empty() && std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// Keeps references to exclusions and ownOutputs, so both must outlive this object; the folder path
// is its own.
LeftOutNames::LeftOutNames(const NameExclusions& exclusions, std::string folderBelowTop, const std::vector<std::string>& ownOutputs)
    : m_exclusions(exclusions)
    , m_folderBelowTop(std::move(folderBelowTop))
    , m_ownOutputs(ownOutputs)
{
}

bool LeftOutNames::excluded(std::string_view name) const { return m_exclusions.excludes(name, m_folderBelowTop); }

bool LeftOutNames::contains(std::string_view name) const
{
    // The first test that holds ends the check; without exclusions their patterns are not tried.
    return (m_exclusions.any() && excluded(name)) || IsAmong(m_ownOutputs, name) || IsPartsLockName(name) || IsCurrentPartsScriptName(name);
}

} // namespace corvasel
