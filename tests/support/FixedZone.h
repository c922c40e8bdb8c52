#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace corvasel::test {

// The process's time zone (TZ) for the scope, so that local times in a test
// and in the checkers it starts read the same whatever the machine's zone.
class FixedZone {
public:
    explicit FixedZone(const char* zone)
    {
        if (const char* previous = std::getenv("TZ")) {
            m_hadZone = true;
            m_previous = previous;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~FixedZone()
    {
        if (m_hadZone)
            ::setenv("TZ", m_previous.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    FixedZone(const FixedZone&) = delete;
    FixedZone& operator=(const FixedZone&) = delete;

private:
    bool m_hadZone = false;
    std::string m_previous;
};

} // namespace corvasel::test
