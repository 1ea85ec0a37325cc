#pragma once
// The catalogue of every stored value the game uses (integers unless noted), with the key
// families built from numbers. Keys are written exactly as stored; families concatenate the
// decimal numbers with no leading zeros ("car3skin0", "car3skin0price").
//
// Skin states under carSkin(N, M): 0 (absent) locked, 1 open, 2 owned.

#include <string>

namespace game::PrefKeys {

// ---- progress and garage ----------------------------------------------------------------
inline constexpr const char* kCar = "car";                      // selected car number
inline constexpr const char* kSkin = "skin";                    // selected skin of that car
inline constexpr const char* kHaveNewCar = "have a new car";    // 0/1: new-car notice pending
inline constexpr const char* kMyCoins = "MyCoins";              // coin balance ("key_gems")
inline constexpr const char* kSelectedLevel = "selectedLevel";  // 0..31 = level id - 1
inline constexpr const char* kSeason1Level = "Season1Level";    // band 1..7
inline constexpr const char* kSeason2Level = "Season2Level";    // band 8..15
inline constexpr const char* kSeason3Level = "Season3Level";    // band 16..23
inline constexpr const char* kSeason4Level = "Season4Level";    // band 24..31
inline constexpr const char* kLastLevel = "lastLevel";          // older single progress value
inline constexpr const char* kOneTimeOnly = "OneTimeOnly";      // 0/1: migration has run
inline constexpr const char* kIsFreeRide = "is free ride";      // 0/1
inline constexpr const char* kFirstOpen = "first open";         // 0/1: introduction completed
inline constexpr const char* kMediumQualtyFail = "medium qualty fail";
inline constexpr const char* kHighQualtyFail = "high qualty fail";
inline constexpr const char* kRate = "rate";  // start-up count
inline constexpr const char* kFinalDriftScore = "FinalDriftScore";

// ---- settings (value = index of the selected option toggle) ---------------------------------
inline constexpr const char* kQualtySettings = "qualty settings";            // 0 low, 1 medium, 2 high
inline constexpr const char* kAutoQualtySettings = "auto qualty settings";   // 0 on, 1 off
inline constexpr const char* kSoundsSettings = "sounds settings";            // 0 on, 1 off
inline constexpr const char* kMusicSettings = "music settings";              // 0 on, 1 off
inline constexpr const char* kCopilotSettings = "copilot settings";          // 0 voice A, 1 voice B, 2 silent
inline constexpr const char* kControlsSettings = "controls settings";        // 0 buttons, 1 wheel, 2 tilt
inline constexpr const char* kCameraSettings = "camera settings";            // camera option index
inline constexpr const char* kSensitivitySettings = "sensitivity settings";  // button sensitivity - 2
inline constexpr const char* kAutoBrakeSettings = "autoBrake settings";      // 0 on, 1 off
inline constexpr const char* kGearSettings = "gear settings";                // 0 automatic, 1 manual

/// The ten settings keys in panel order.
inline constexpr const char* kAllSettings[10] = {
    kQualtySettings,   kAutoQualtySettings, kSoundsSettings,      kMusicSettings,     kCopilotSettings,
    kControlsSettings, kCameraSettings,     kSensitivitySettings, kAutoBrakeSettings, kGearSettings};

// ---- key families -------------------------------------------------------------------------
/// "car{N}skin{M}": state of skin M of car N.
std::string carSkin(int car, int skin);
/// "car{N}skin{M}price": price of that skin, copied once from its garage button.
std::string carSkinPrice(int car, int skin);
/// "Season{s}Level" for s = 1..4 (empty for any other s).
std::string seasonLevel(int season);
/// "targetTime{C}" (string): end of the countdown of daily reward timer C.
std::string targetTime(const std::string& timerCar);
/// "RewardTimerClass{C}" (string): stored record of daily reward timer C.
std::string rewardTimerClass(const std::string& timerCar);
/// "notification set{C}": set to 1 the first time timer C starts.
std::string notificationSet(const std::string& timerCar);

}  // namespace game::PrefKeys
