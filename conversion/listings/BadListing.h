#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace corvasel {

// A listing that cannot be read: its name, the place (line and byte) and
// what is wrong there. A listing whose first element is none of the known
// listings is refused before any of it is used (atStart).
class BadListing : public std::runtime_error {
public:
    BadListing(const std::string& listing, std::uint64_t line, std::uint64_t byte, const std::string& problem, bool atStart = false)
        : std::runtime_error("listing " + listing + ", line " + std::to_string(line) + " (byte " + std::to_string(byte) + "): " + problem)
        , m_atStart(atStart)
    {
    }

    bool atStart() const noexcept { return m_atStart; }

private:
    bool m_atStart;
};

} // namespace corvasel
