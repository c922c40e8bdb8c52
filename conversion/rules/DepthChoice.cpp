/*
 * Both methods answer from whichever alternative the variant holds: a number is used directly,
 * while a text is parsed anew at each call, so limit() can throw where levelsToRead() gives 1.
 */
#include "DepthChoice.h"

#include "DepthLimit.h"

namespace corvasel {

std::int64_t DepthChoice::limit() const
{
    if (const auto* const limit = std::get_if<std::int64_t>(&m_choice))
        return *limit;
    return DepthLimit(std::get<std::string>(m_choice));
}

std::int64_t DepthChoice::levelsToRead() const
{
    if (const auto* const limit = std::get_if<std::int64_t>(&m_choice))
        return LevelsToRead(*limit);
    return LevelsToRead(std::get<std::string>(m_choice));
}

} // namespace corvasel
