#pragma once
// The machine's calendar clock: the date and time a person reads on the device, as opposed to
// the engine's game and real time (Time.h), which count from the start of the run. It keeps
// running while the game is closed and jumps when the user sets the device's clock.
//
// Values are whole milliseconds since 1970-01-01 00:00. "Local" values count the local
// wall-clock time as if it were UTC (the convention of TimeZoneInfo::LocalToUtc); the local
// zone is TimeZoneInfo::Local().
//
// Settable for tests: a set clock stands still at the set moment until it is set or advanced
// again; Reset() returns to the system clock.

#include <cstdint>

namespace engine {

class WallClock {
public:
    /// Now, in UTC milliseconds.
    static std::int64_t nowUtcMillis();
    /// Now, in local wall-clock milliseconds.
    static std::int64_t nowLocalMillis();

    /// Local wall-clock milliseconds of a UTC moment, and back.
    static std::int64_t utcToLocal(std::int64_t utcMillis);
    static std::int64_t localToUtc(std::int64_t localMillis);

    /// Stops the clock at this UTC moment (tests).
    static void Set(std::int64_t utcMillis);
    /// Moves a set clock (or the system clock, which it then stops) by this many milliseconds.
    static void Advance(std::int64_t millis);
    /// True while a set moment is in use.
    static bool isSet();
    /// Back to the system clock.
    static void Reset();
};

}  // namespace engine
