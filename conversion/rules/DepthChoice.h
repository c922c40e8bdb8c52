#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace corvasel {

// The depth a run is asked for: a limit the command line read as it
// started, or the window's depth box as typed, which is read only where the
// run comes to it, so that a text that is no number fails the run there.
class DepthChoice {
public:
    static DepthChoice Limit(std::int64_t limit) { return DepthChoice(limit); }
    static DepthChoice BoxText(std::string text) { return DepthChoice(std::move(text)); }

    // The level at which the walks stop descending. Throws std::runtime_error
    // for a box text that is no number in range.
    std::int64_t limit() const;
    // How many levels the walks read, the top folder's included (0: all);
    // never throws.
    std::int64_t levelsToRead() const;

private:
    explicit DepthChoice(std::variant<std::int64_t, std::string> choice)
        : m_choice(std::move(choice))
    {
    }

    std::variant<std::int64_t, std::string> m_choice;
};

} // namespace corvasel
