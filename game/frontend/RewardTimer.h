#pragma once
// The record of one daily reward timer: when its wait ends and how it reads. It is stored under
// "RewardTimerClass{C}" as JSON (only the key's presence is read back) and its end time under
// "targetTime{C}" as local date-and-time text, "2025-03-07 18:05:09.250" (C is the timer's car
// number text, `DailyGameTimerService::carNo`).
//
// Times are local wall-clock milliseconds (engine::WallClock); the remaining time is measured
// between moments, so a daylight-saving change does not move the end of the wait.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Object.h"

namespace game {

class DailyGameTimerService;

class RewardTimer {
public:
    /// The service the record belongs to (not meaningful in storage).
    engine::Ref<DailyGameTimerService> timerService;
    /// When the wait ends, in local wall-clock milliseconds.
    std::int64_t targetTime = 0;
    int totalSecondsToReward = 0;
    /// The remaining time as the lock shows it ("26:05:09").
    std::string SendFormat;
    std::string leaveTimeString;
    double betweenTime = 0;

    int TotalSecondsToReward() const { return totalSecondsToReward; }

    /// A new wait: `targetTime` = now + `totalSecondsToReward`; writes "targetTime{C}", then
    /// "RewardTimerClass{C}".
    void SaveDateTimeForLeave();
    /// The same as SaveDateTimeForLeave.
    void AddTimerAfterTakeReward();
    /// Reads `targetTime` from "targetTime{C}"; false (and `targetTime` unchanged) when the key
    /// is absent or its text is not a date and time.
    bool ParseTime();
    /// The whole seconds remaining until `targetTime` (truncated; negative once it has passed),
    /// with `SendFormat` set to the remaining hours (days included), minutes and seconds.
    int Calculate();
    /// "{0:00}:{1:00}:{2:00}": 26, 5, 9 -> "26:05:09".
    static std::string TimeFormat(int Hours, int Minutes, int Seconds);
    /// `SendFormat` (and the service's timer text) back to "00.00.00".
    void ResetTimer();

    /// The record as stored under "RewardTimerClass{C}".
    std::string toJson() const;
    /// Takes the stored fields of a record written by toJson; false for text that is not one
    /// (the record is then left as it was).
    bool fromJson(const std::string& text);

    /// The car number text of the keys ("0" without a service).
    std::string carNo() const;

    /// Local date-and-time text of local wall-clock milliseconds, and back (nullopt for text
    /// that is not a valid date and time in this form).
    static std::string FormatLocalTime(std::int64_t localMillis);
    static std::optional<std::int64_t> ParseLocalTime(const std::string& text);
};

}  // namespace game
