#pragma once
// Runs test code in another time zone and restores the previous one afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testhilfe {

class Zeitzone {
public:
    explicit Zeitzone(const char* tz) {
        if (const char* alt = std::getenv("TZ")) alt_ = alt;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~Zeitzone() {
        if (alt_)
            ::setenv("TZ", alt_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    Zeitzone(const Zeitzone&) = delete;
    Zeitzone& operator=(const Zeitzone&) = delete;

private:
    std::optional<std::string> alt_;
};

inline constexpr const char* berlin = "Europe/Berlin";
inline constexpr const char* utc = "UTC";

// The household's zone, with clock changes, and one without.
template <class F>
void inBerlinUndUtc(F&& f) {
    for (const char* zone : {berlin, utc}) {
        Zeitzone z(zone);
        SCOPED_TRACE(zone);
        f();
    }
}

}  // namespace testhilfe
