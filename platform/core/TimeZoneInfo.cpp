/*
 * Works out the local time zone from the environment and the C library, and converts between local
 * and UTC seconds. One static state holds the zone: Local() fills it on first use, SetLocal()
 * overrides it and Reset() empties it. The offset at a moment comes from the C library on each
 * call, not from the remembered zone, unless a zone was set; then its base offset applies to every
 * moment.
 */
#include "platform/core/TimeZoneInfo.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

namespace engine {

namespace {

struct ZoneState {
    std::optional<TimeZoneInfo> zone;
    bool set = false;  // set by a test: no daylight-saving time
};
ZoneState& st() {
    static ZoneState s;
    return s;
}

// Cuts a path down to the zone id: "/usr/share/zoneinfo/Europe/Paris" gives "Europe/Paris".
// Without the marker the result is empty, which callers take as "try the next source".
std::string afterZoneinfo(const std::string& path) {
    const std::string marker = "zoneinfo/";
    const auto pos = path.rfind(marker);
    return pos == std::string::npos ? std::string() : path.substr(pos + marker.size());
}

std::string systemZoneId() {
    if (const char* tz = std::getenv("TZ"); tz && tz[0]) {
        // POSIX allows a leading ':' in TZ, which is not part of the name.
        std::string id = tz[0] == ':' ? tz + 1 : tz;
        if (!id.empty() && id[0] == '/') {
            const std::string named = afterZoneinfo(id);
            if (!named.empty()) return named;
        }
        if (!id.empty()) return id;
    }
    // With an error code, a missing or non-link /etc/localtime does not throw but falls through to
    // /etc/timezone.
    std::error_code ec;
    const auto target = std::filesystem::read_symlink("/etc/localtime", ec);
    if (!ec) {
        const std::string named = afterZoneinfo(target.string());
        if (!named.empty()) return named;
    }
    std::ifstream in("/etc/timezone");
    std::string line;
    if (in && std::getline(in, line) && !line.empty()) return line;
    return "UTC";
}

TimeZoneInfo readSystem() {
    // localtime_r need not look at TZ itself, so a changed variable takes effect through this
    // call.
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm nowTm{};
    localtime_r(&now, &nowTm);

    // Mid-January and mid-July of this year: one of them is in standard time.
    std::tm probe{};
    probe.tm_year = nowTm.tm_year;
    probe.tm_mday = 15;
    // Noon in the middle of the month stays in that month whatever the zone's offset.
    probe.tm_hour = 12;
    std::tm jan{}, jul{};
    probe.tm_mon = 0;
    const std::time_t tJan = timegm(&probe);
    probe.tm_mon = 6;
    const std::time_t tJul = timegm(&probe);
    localtime_r(&tJan, &jan);
    localtime_r(&tJul, &jul);

    // Stays in use when both probes report daylight-saving time; the offset is then corrected
    // below.
    const std::tm* standard = &nowTm;
    if (!jan.tm_isdst && !jul.tm_isdst)
        standard = nowTm.tm_isdst ? &jan : &nowTm;
    else if (!jan.tm_isdst)
        standard = &jan;
    else if (!jul.tm_isdst)
        standard = &jul;

    int offset = static_cast<int>(standard->tm_gmtoff);
    // For example, 7200 all year becomes a base offset of 3600.
    if (standard->tm_isdst) offset -= 3600;  // daylight-saving time all year: one hour less
    const std::string id = systemZoneId();
    const std::string abbrev = standard->tm_zone ? standard->tm_zone : "";
    return TimeZoneInfo::Make(id, abbrev.empty() ? id : abbrev, offset);
}

}  // namespace

TimeZoneInfo TimeZoneInfo::Local() {
    ZoneState& s = st();
    if (!s.zone) s.zone = readSystem();
    return *s.zone;
}

void TimeZoneInfo::SetLocal(const TimeZoneInfo& zone) {
    st().zone = zone;
    st().set = true;
}

TimeZoneInfo TimeZoneInfo::Make(const std::string& id, const std::string& standardName,
                                int baseUtcOffsetSeconds) {
    TimeZoneInfo z;
    z.id = id;
    z.standardName = standardName;
    z.baseUtcOffsetSeconds = baseUtcOffsetSeconds;
    if (baseUtcOffsetSeconds == 0) {
        z.displayName = "(UTC) " + id;
    } else {
        // For 19800 this is "05:30:00", cut to "05:30" and signed to "+05:30"; a negative offset
        // already has its sign.
        std::string off = FormatOffset(baseUtcOffsetSeconds);  // [-]hh:mm:ss
        off.resize(off.size() - 3);                            // [-]hh:mm
        if (off[0] != '-') off = "+" + off;
        z.displayName = "(UTC" + off + ") " + id;
    }
    return z;
}

int TimeZoneInfo::UtcOffsetAt(std::int64_t unixSeconds) {
    const ZoneState& s = st();
    if (s.set) return s.zone->baseUtcOffsetSeconds;
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    tzset();
    localtime_r(&t, &tm);
    return static_cast<int>(tm.tm_gmtoff);
}

std::int64_t TimeZoneInfo::LocalToUtc(std::int64_t localSeconds) {
    // The offset depends on the moment; two rounds settle it except inside a clock change.
    std::int64_t utc = localSeconds - UtcOffsetAt(localSeconds);
    // The first round looked up the offset as if local time were UTC, so near a clock change it
    // may be the wrong one; this round asks at the estimated moment.
    utc = localSeconds - UtcOffsetAt(utc);
    return utc;
}

std::string TimeZoneInfo::FormatOffset(int seconds) {
    const bool west = seconds < 0;
    // Widened before negating, because the lowest int has no positive counterpart.
    const long long a = west ? -static_cast<long long>(seconds) : seconds;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", west ? "-" : "", a / 3600, (a / 60) % 60,
                  a % 60);
    return buf;
}

void TimeZoneInfo::Reset() {
    st() = ZoneState{};
}

}  // namespace engine
