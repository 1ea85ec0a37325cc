#pragma once

#include <atomic>
#include <cstdint>

namespace tourney {

// The service's notion of "now" in whole UTC seconds. Real time plus an adjustable offset,
// or a fixed time, so tests and the --clock-offset / --fake-now flags can move tournaments
// to their end. Safe to use from every request thread.
class Clock {
public:
    std::int64_t now() const;

    // Shifts the clock by `seconds` relative to where it is (real or fixed).
    void advance(std::int64_t seconds);
    // Real time shifted by `seconds`.
    void setOffset(std::int64_t seconds);
    // Freezes the clock at `epochSeconds` (advance() moves it from there).
    void setFixed(std::int64_t epochSeconds);
    // Back to real time without offset.
    void reset();

private:
    std::atomic<std::int64_t> offset_{0};
    std::atomic<std::int64_t> fixed_{-1};
};

}  // namespace tourney
