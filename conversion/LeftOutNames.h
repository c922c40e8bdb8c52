#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

class NameExclusions;

// The files of one folder that the page leaves out though the file view
// shows them: those the exclusions name, and the run's own outputs there
// (with --omit-output) and the lock of any page's parts and its script
// of the current folder. One check for the listing, the
// count and the report of what was left out; made once a folder, as the
// outputs there are looked up once.
class LeftOutNames {
public:
    LeftOutNames(const NameExclusions& exclusions, std::string folderBelowTop, const std::vector<std::string>& ownOutputs);

    bool excluded(std::string_view name) const;
    bool contains(std::string_view name) const;

private:
    const NameExclusions& m_exclusions;
    std::string m_folderBelowTop;
    const std::vector<std::string>& m_ownOutputs;
};

} // namespace corvasel
