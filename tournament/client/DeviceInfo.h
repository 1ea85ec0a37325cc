#pragma once
// What the tournament client reads about the device and the application: identity, time zone,
// version, platform name and internet reachability. Filled from the operating system on first
// use; every value may be set (tests, the command-line client).

#include <string>

namespace Tolvyn::Common {

struct TimeZoneInfo {
    std::string Id;            // "Europe/Berlin"
    std::string DisplayName;   // "(UTC+01:00) Europe/Berlin"
    std::string StandardName;  // "CET"
    int BaseUtcOffsetSeconds = 0;  // standard (non-summer) offset, east positive
};

struct DeviceInfo {
    std::string deviceUniqueIdentifier;
    std::string deviceName;
    std::string deviceModel;
    std::string appVersion = "0.1.0";
    std::string platform = "LinuxPlayer";
    bool internetReachable = true;
    TimeZoneInfo timeZone;

    /// The process-wide values (filled from the system on first use).
    static DeviceInfo& Current();
    /// The system's values.
    static DeviceInfo FromSystem();
};

/// "hh:mm:ss", with a leading minus sign west of UTC ("05:30:00", "-05:00:00").
std::string FormatUtcOffset(int seconds);

}  // namespace Tolvyn::Common
