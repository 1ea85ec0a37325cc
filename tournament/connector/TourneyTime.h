#pragma once
// Times as the service writes them, read as moments in UTC. Accepted forms:
//   "YYYY-MM-DD", "YYYY-MM-DDTHH:MM", "YYYY-MM-DDTHH:MM:SS", optional fraction ".fff",
//   a space instead of "T", and a zone "Z", "+HH:MM", "-HH:MM", "+HHMM" or "+HH".
// A time without a zone is local time (engine::TimeZoneInfo).

#include <cstdint>
#include <optional>
#include <string>

namespace Tolvyn::Tourney::Connector {

/// Seconds since 1970-01-01T00:00:00Z, or none when the text is not such a time.
std::optional<std::int64_t> ParseTimeToUtc(const std::string& text);

/// The current time in UTC seconds: the system clock, unless a test has set a clock.
std::int64_t UtcNowSeconds();
/// Replaces the clock (null: the system clock again).
void SetUtcNowSource(std::int64_t (*source)());

}  // namespace Tolvyn::Tourney::Connector
