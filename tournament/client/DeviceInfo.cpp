/*
 * Gathers the device's id, name, model and time zone from system files and POSIX calls, with
 * fallbacks for some. Current does this once, on first use, and then returns the same modifiable
 * object.
 */
#include "tournament/client/DeviceInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace Tolvyn::Common {

namespace {

// A missing or unreadable file gives an empty string, which callers take as the cue for their
// fallback.
std::string firstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string zoneId() {
    if (const char* tz = std::getenv("TZ"); tz && *tz) return tz[0] == ':' ? tz + 1 : tz;
    std::error_code ec;
    const auto target = std::filesystem::read_symlink("/etc/localtime", ec);
    if (!ec) {
        const std::string s = target.string();
        const auto pos = s.find("zoneinfo/");
        // Skips the 9 characters of "zoneinfo/", so ".../zoneinfo/Europe/Paris" gives
        // "Europe/Paris".
        if (pos != std::string::npos) return s.substr(pos + 9);
    }
    std::string id = firstLine("/etc/timezone");
    return id.empty() ? "UTC" : id;
}

}  // namespace

// Only negative offsets get a sign: -12600 gives "-03:30:00".
std::string FormatUtcOffset(int seconds) {
    const bool west = seconds < 0;
    int s = west ? -seconds : seconds;
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%s%02d:%02d:%02d", west ? "-" : "", s / 3600, (s / 60) % 60, s % 60);
    return buf;
}

DeviceInfo DeviceInfo::FromSystem() {
    DeviceInfo d;
    d.deviceUniqueIdentifier = firstLine("/etc/machine-id");
    if (d.deviceUniqueIdentifier.empty()) d.deviceUniqueIdentifier = firstLine("/var/lib/dbus/machine-id");
    char host[256] = {};
    // The spare last byte stays zero, so a truncated name is still terminated.
    if (::gethostname(host, sizeof(host) - 1) == 0) d.deviceName = host;
    utsname u{};
    if (::uname(&u) == 0) d.deviceModel = std::string(u.sysname) + " " + u.machine;

    // Must run before tzname and timezone are read, since it fills them.
    tzset();
    d.timeZone.Id = zoneId();
    d.timeZone.StandardName = tzname[0] ? tzname[0] : "UTC";
    // POSIX counts timezone in seconds west of UTC, hence the minus.
    d.timeZone.BaseUtcOffsetSeconds = static_cast<int>(-timezone);
    const std::string off = FormatUtcOffset(d.timeZone.BaseUtcOffsetSeconds);
    const bool west = d.timeZone.BaseUtcOffsetSeconds < 0;
    d.timeZone.DisplayName = "(UTC" + std::string(west ? "" : "+") + off.substr(0, off.size() - 3) + ") " + d.timeZone.Id;
    return d;
}

DeviceInfo& DeviceInfo::Current() {
    static DeviceInfo current = FromSystem();
    return current;
}

}  // namespace Tolvyn::Common
