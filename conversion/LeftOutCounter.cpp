/*
 * Tallies what a walk leaves out in one LeftOut: files by kind, unopened folders by path, where a
 * repeated path is dropped along with its later reason.
 */
#include "LeftOutCounter.h"

namespace corvasel {

void LeftOutCounter::addUnopenedFolder(const std::string& path, const std::string& reason)
{
    if (m_unopenedFolders.insert(path).second)
        m_leftOut.addUnopenedFolder(path, reason);
}

void LeftOutCounter::addFile(File why)
{
    switch (why) {
    case File::ReadOnly: ++m_leftOut.readOnlyFiles; break;
    case File::Protected: ++m_leftOut.protectedFiles; break;
    case File::DanglingLink: ++m_leftOut.danglingLinks; break;
    case File::Vanished: ++m_leftOut.vanished; break;
    }
}

} // namespace corvasel
