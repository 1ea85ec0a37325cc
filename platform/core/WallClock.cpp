/*
 * Reads the calendar time from a held moment if there is one, else from the system clock.
 * Conversions split milliseconds into whole seconds, because TimeZoneInfo works in seconds, and
 * apply the zone's offset.
 */
#include "platform/core/WallClock.h"

#include <chrono>
#include <optional>

#include "platform/core/TimeZoneInfo.h"

namespace engine {

namespace {

std::optional<std::int64_t>& setMoment() {
    static std::optional<std::int64_t> moment;
    return moment;
}

/// Floor division of milliseconds into whole seconds (also for moments before 1970).
std::int64_t floorSeconds(std::int64_t millis) {
    // Plain division rounds toward zero; here -1 gives -1 and -1001 gives -2.
    return millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000);
}

}  // namespace

std::int64_t WallClock::nowUtcMillis() {
    if (setMoment()) return *setMoment();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t WallClock::nowLocalMillis() {
    return utcToLocal(nowUtcMillis());
}

std::int64_t WallClock::utcToLocal(std::int64_t utcMillis) {
    return utcMillis + static_cast<std::int64_t>(TimeZoneInfo::UtcOffsetAt(floorSeconds(utcMillis))) * 1000;
}

std::int64_t WallClock::localToUtc(std::int64_t localMillis) {
    const std::int64_t seconds = floorSeconds(localMillis);
    // Between 0 and 999 even before 1970: -1 splits into second -1 and rest 999.
    const std::int64_t rest = localMillis - seconds * 1000;
    return TimeZoneInfo::LocalToUtc(seconds) * 1000 + rest;
}

void WallClock::Set(std::int64_t utcMillis) {
    setMoment() = utcMillis;
}

void WallClock::Advance(std::int64_t millis) {
    // Storing the sum stops a running clock there.
    setMoment() = nowUtcMillis() + millis;
}

bool WallClock::isSet() {
    return setMoment().has_value();
}

void WallClock::Reset() {
    setMoment().reset();
}

}  // namespace engine
