/*
 * Sets the page name and top folder before a run.
 */
#include "BenchHost.h"

namespace corvasel::bench {

BenchHost::BenchHost(const std::string& topFolder, std::string pageName)
    : m_name(std::move(pageName))
{
    m_folders.setPath(topFolder);
}

} // namespace corvasel::bench
