#pragma once

#include <string>
#include <system_error>

namespace corvasel {

// A folder that could not be opened or listed: gone, refused, or no longer
// the folder that was listed under that name.
class UnreadableFolder : public std::system_error {
public:
    enum class Step { Open, List };

    // The reason is the error's own text unless one is given.
    UnreadableFolder(Step step, const std::string& path, int error, std::string reason = {});

    const std::string& path() const noexcept { return m_path; }
    const std::string& reason() const noexcept { return m_reason; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_path;
    std::string m_reason;
    std::string m_what;
};

} // namespace corvasel
