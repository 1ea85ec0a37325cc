#pragma once
// The local time zone. Read from the system on first use: the zone id from the TZ variable,
// else the target of /etc/localtime, else /etc/timezone, else "UTC"; the base (standard-time)
// offset and the standard name from the C library for a day of the current year outside
// daylight-saving time. Settable for tests, where a set zone has no daylight-saving time.
//
// displayName is "(UTC+05:30) Asia/Kolkata" ("(UTC) Etc/UTC" at offset zero); standardName is
// the zone's standard-time abbreviation ("IST", "CET", "+04").

#include <cstdint>
#include <string>

namespace engine {

struct TimeZoneInfo {
    std::string id;
    std::string displayName;
    std::string standardName;
    int baseUtcOffsetSeconds = 0;

    /// The local zone.
    static TimeZoneInfo Local();
    /// Replaces the local zone (its offset then holds all year).
    static void SetLocal(const TimeZoneInfo& zone);
    /// A zone record with the display name built from id and offset.
    static TimeZoneInfo Make(const std::string& id, const std::string& standardName,
                             int baseUtcOffsetSeconds);
    /// Offset from UTC in seconds at a moment (daylight-saving time included).
    static int UtcOffsetAt(std::int64_t unixSeconds);
    /// Local wall-clock time (seconds since 1970-01-01 00:00 counted as if it were UTC)
    /// to a moment in UTC seconds.
    static std::int64_t LocalToUtc(std::int64_t localSeconds);
    /// "hh:mm:ss", with a leading '-' west of UTC: 19800 -> "05:30:00", -12600 -> "-03:30:00".
    static std::string FormatOffset(int seconds);
    /// Forgets a set zone: read from the system again (after TZ changed, for instance).
    static void Reset();
};

}  // namespace engine
