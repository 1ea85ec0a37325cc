/*
 * Computes the time from two atomics, a base and an offset, where the base is the system clock
 * unless a fixed time is set.
 */
#include "tourney/Clock.h"

#include <chrono>

namespace tourney {

std::int64_t Clock::now() const {
    const std::int64_t fixed = fixed_.load();
    // A negative fixed time stands for real time. After setFixed(1000) and advance(60) this gives
    // 1060.
    if (fixed >= 0) return fixed + offset_.load();
    const auto real =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return static_cast<std::int64_t>(real) + offset_.load();
}

void Clock::advance(std::int64_t seconds) {
    offset_ += seconds;
}

void Clock::setOffset(std::int64_t seconds) {
    offset_ = seconds;
}

void Clock::setFixed(std::int64_t epochSeconds) {
    fixed_ = epochSeconds;
    offset_ = 0;
}

void Clock::reset() {
    fixed_ = -1;
    offset_ = 0;
}

}  // namespace tourney
