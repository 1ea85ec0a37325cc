/*
 * Keeps the end of a reward wait as local milliseconds and turns it into text for storage and into
 * a countdown for display. Saving computes the end from the current time and writes it twice, as
 * plain text and inside a JSON record; ParseTime brings the plain text back, and Calculate
 * measures what remains. Both storage keys depend on the car number of the attached service, so
 * the service must be set before saving or parsing, or the keys for "0" are used.
 */
#include "game/frontend/RewardTimer.h"

#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "game/common/PrefKeys.h"
#include "game/frontend/DailyGameTimerService.h"
#include "platform/core/CivilDate.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/WallClock.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

constexpr std::int64_t kMillisPerDay = 86400000;

/// At least two digits, like "{0:00}".
std::string twoDigits(long long v) {
    const bool negative = v < 0;
    // The sign is set apart before padding, so 5 gives "05" and -5 gives "-05".
    std::string digits = std::to_string(negative ? -v : v);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

// Saturates instead of wrapping, so a very distant end still reads as a large wait and not as a
// negative one.
int clampToInt(std::int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

std::string RewardTimer::FormatLocalTime(std::int64_t localMillis) {
    std::int64_t days = localMillis / kMillisPerDay;
    std::int64_t rest = localMillis % kMillisPerDay;
    // Division truncates toward zero, so times before day 0 need a borrow: -1 ms first gives day 0
    // and rest -1, then day -1 and rest 86399999, which is 23:59:59.999.
    if (rest < 0) {
        rest += kMillisPerDay;
        days -= 1;
    }
    const engine::CivilDate date = engine::CivilFromDays(days);
    const int ms = static_cast<int>(rest % 1000);
    const int s = static_cast<int>(rest / 1000 % 60);
    const int min = static_cast<int>(rest / 60000 % 60);
    const int h = static_cast<int>(rest / 3600000);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02d:%02d:%02d.%03d", static_cast<long long>(date.year),
                  date.month, date.day, h, min, s, ms);
    return buf;
}

std::optional<std::int64_t> RewardTimer::ParseLocalTime(const std::string& text) {
    // yyyy-MM-dd HH:mm:ss.fff
    static const char kPattern[] = "dddd-dd-dd dd:dd:dd.ddd";
    // The array size counts the closing zero, so the text must have exactly 23 characters. This
    // also keeps the fixed offsets below within the text.
    if (text.size() != sizeof kPattern - 1) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A 'd' in the pattern demands a digit; any other character must match exactly.
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return std::nullopt;
    }
    auto num = [&text](size_t at, size_t len) {
        int v = 0;
        for (size_t i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    const int y = num(0, 4), mo = num(5, 2), d = num(8, 2);
    const int h = num(11, 2), mi = num(14, 2), s = num(17, 2), ms = num(20, 3);
    // The month is checked before it is passed to DaysInMonth. The year takes part so that 29
    // February passes only in leap years.
    if (mo < 1 || mo > 12 || d < 1 || d > static_cast<int>(engine::DaysInMonth(y, static_cast<unsigned>(mo))))
        return std::nullopt;
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    const std::int64_t days = engine::DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    // The inverse of FormatLocalTime: 18:05:09.250 adds 65109 * 1000 + 250 = 65109250 ms to the
    // start of its day.
    return days * kMillisPerDay + ((h * 60 + mi) * 60 + s) * 1000LL + ms;
}

std::string RewardTimer::carNo() const {
    const DailyGameTimerService* s = timerService.get();
    return s ? s->carNo : std::string("0");
}

void RewardTimer::SaveDateTimeForLeave() {
    // Widened before multiplying, because an int would overflow for waits beyond 2147483 seconds,
    // about 24 days. The end must be set before the writes, as both contain it.
    targetTime = engine::WallClock::nowLocalMillis() + static_cast<std::int64_t>(totalSecondsToReward) * 1000;
    const std::string c = carNo();
    engine::PlayerPrefs::SetString(PrefKeys::targetTime(c), FormatLocalTime(targetTime));
    engine::PlayerPrefs::SetString(PrefKeys::rewardTimerClass(c), toJson());
}

void RewardTimer::AddTimerAfterTakeReward() {
    SaveDateTimeForLeave();
}

bool RewardTimer::ParseTime() {
    const std::string key = PrefKeys::targetTime(carNo());
    if (!engine::PlayerPrefs::HasKey(key)) return false;
    const std::optional<std::int64_t> t = ParseLocalTime(engine::PlayerPrefs::GetString(key));
    if (!t) return false;
    targetTime = *t;
    return true;
}

int RewardTimer::Calculate() {
    // Both moments are in UTC, so the difference is real elapsed time even when the local clock
    // shifts in between.
    const std::int64_t span =
        engine::WallClock::localToUtc(targetTime) - engine::WallClock::nowUtcMillis();  // milliseconds
    const std::int64_t total = span / 1000;
    // A span of 93909000 ms is 93909 s: 26 hours, 5 minutes and 9 seconds, "26:05:09". Hours are
    // not wrapped at 24.
    SendFormat =
        TimeFormat(clampToInt(total / 3600), static_cast<int>(total / 60 % 60), static_cast<int>(total % 60));
    return clampToInt(total);
}

std::string RewardTimer::TimeFormat(int Hours, int Minutes, int Seconds) {
    return twoDigits(Hours) + ":" + twoDigits(Minutes) + ":" + twoDigits(Seconds);
}

void RewardTimer::ResetTimer() {
    SendFormat = "00.00.00";
    if (DailyGameTimerService* s = timerService.get())
        if (engine::Text* t = s->dailyRewardTimer.get()) t->setText(SendFormat);
}

std::string RewardTimer::toJson() const {
    // The ordered type keeps the fields in the order they are added here.
    nlohmann::ordered_json j;
    j["targetTime"] = FormatLocalTime(targetTime);
    j["totalSecondsToReward"] = totalSecondsToReward;
    j["SendFormat"] = SendFormat;
    j["leaveTimeString"] = leaveTimeString;
    j["betweenTime"] = betweenTime;
    return j.dump();
}

bool RewardTimer::fromJson(const std::string& text) {
    // With exceptions off, broken text gives a discarded value, which the object test rejects
    // together with arrays and plain values.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    // Each field is taken on its own: one that is absent, of the wrong type or unreadable keeps
    // its current value, and the result is still true.
    if (auto it = j.find("targetTime"); it != j.end() && it->is_string())
        if (auto t = ParseLocalTime(it->get<std::string>())) targetTime = *t;
    if (auto it = j.find("totalSecondsToReward"); it != j.end() && it->is_number_integer())
        totalSecondsToReward = clampToInt(it->get<std::int64_t>());
    if (auto it = j.find("SendFormat"); it != j.end() && it->is_string()) SendFormat = it->get<std::string>();
    if (auto it = j.find("leaveTimeString"); it != j.end() && it->is_string())
        leaveTimeString = it->get<std::string>();
    if (auto it = j.find("betweenTime"); it != j.end() && it->is_number()) betweenTime = it->get<double>();
    return true;
}

}  // namespace game
