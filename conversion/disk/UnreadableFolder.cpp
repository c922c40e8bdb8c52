/*
 * Builds the full message at construction, so what() only hands out stored text; m_what reads
 * m_reason, which must stay declared before it.
 */
#include "UnreadableFolder.h"

namespace corvasel {

UnreadableFolder::UnreadableFolder(Step step, const std::string& path, int error, std::string reason)
    : std::system_error(error, std::generic_category())
    , m_path(path)
    , m_reason(reason.empty() ? std::generic_category().message(error) : std::move(reason))
    , m_what((step == Step::Open ? "cannot open folder " : "cannot read folder ") + path + ": " + m_reason)
{
}

} // namespace corvasel
