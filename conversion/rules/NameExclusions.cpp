#include "NameExclusions.h"

namespace corvasel {

NameExclusions::NameExclusions(const std::string& patterns)
{
    if (patterns.find_first_not_of(" ;") != std::string::npos)
        m_pattern.emplace(patterns);
}

} // namespace corvasel
