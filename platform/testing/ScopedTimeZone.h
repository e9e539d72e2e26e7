#pragma once
// Runs a test under a fixed time zone and restores the one before. Header-only
// so every test executable (engine or panel) can use it.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace dorvane::testing {

// Central European time with the rules Europe/Berlin has followed since
// 1996: +1 in winter, +2 from the last Sunday of March 02:00 to the last
// Sunday of October 03:00. Written out, so the tests need no time-zone
// database on the machine.
inline constexpr const char* kBerlinTimeZone = "CET-1CEST,M3.5.0,M10.5.0/3";

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_old;
};

} // namespace dorvane::testing
