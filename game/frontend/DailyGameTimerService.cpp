/*
 * Holds a garage car locked for a wall-clock wait and opens its skins when the wait ends. Start
 * restores the stored end of the wait or saves a new one. While `isStart` is set and
 * `isPendingReward` is not, Update asks for the remaining seconds each frame and either shows the
 * time or calls `sayacTamam`, which writes the skin keys and ends the countdown.
 */
#include "game/frontend/DailyGameTimerService.h"

#include "game/common/PrefKeys.h"
#include "game/common/StoredValues.h"
#include "game/frontend/carButtons.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ui/Text.h"

namespace game {

using engine::PlayerPrefs;

namespace {

void setShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.get()) g->SetActive(on);
}

}  // namespace

std::string DailyGameTimerService::skinKey(int skin) const {
    // For `carNo` "3" and skin 0 the key is "car3skin0".
    return "car" + carNo + "skin" + std::to_string(skin);
}

void DailyGameTimerService::Start() {
    // Skin 0 alone decides whether the car counts as available.
    const bool available = Stored::GetInt(skinKey(0)) != 0;
    if (available) {
        // No lock and no countdown; the keys below are still written.
        setShown(TimeLock, false);
        isStart = false;
        gameObject()->SetActive(false);
    }
    rewardTimer = RewardTimer{};
    rewardTimer.timerService = this;
    rewardTimer.totalSecondsToReward = unlockTime;
    if (PlayerPrefs::HasKey(PrefKeys::rewardTimerClass(carNo))) {
        rewardTimer.fromJson(PlayerPrefs::GetString(PrefKeys::rewardTimerClass(carNo)));
        // Set again after loading, so that the stored text cannot replace the owner or the
        // currently configured duration.
        rewardTimer.timerService = this;
        rewardTimer.totalSecondsToReward = unlockTime;
        if (!rewardTimer.ParseTime()) {
            engine::Log::Warning("daily timer " + carNo +
                                 ": the stored end of the wait cannot be read; waiting " +
                                 std::to_string(unlockTime) + " s from now");
            rewardTimer.SaveDateTimeForLeave();
        } else if (!available) {
            // Called for its side effect: an end too far ahead is corrected at once, and the
            // result is not needed.
            remainingSeconds();
        }
        if (!available) isStart = true;
    } else {
        rewardTimer.SaveDateTimeForLeave();
    }
    const std::string notified = PrefKeys::notificationSet(carNo);
    // Written only when the value is 0, so another stored value is kept.
    if (Stored::GetInt(notified) == 0) PlayerPrefs::SetInt(notified, 1);
}

int DailyGameTimerService::remainingSeconds() {
    int left = rewardTimer.Calculate();
    // With a wait of 86400 s, setting the clock back an hour just after saving leaves about 90000
    // s, so a new end is stored. Calculating again makes the returned value match that new end.
    if (left > unlockTime) {
        engine::Log::Warning("daily timer " + carNo + ": the stored end of the wait is " +
                             std::to_string(left) + " s away, more than the " + std::to_string(unlockTime) +
                             " s wait (the clock was set back); waiting " + std::to_string(unlockTime) +
                             " s from now");
        rewardTimer.SaveDateTimeForLeave();
        left = rewardTimer.Calculate();
    }
    return left;
}

void DailyGameTimerService::Update() {
    if (isStart && !isPendingReward) {
        const int left = remainingSeconds();
        if (left <= 0) {
            sayacTamam();
        } else {
            if (engine::Text* t = dailyRewardTimer.get()) t->setText(rewardTimer.SendFormat);
            setShown(TimeLock, true);
        }
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::T)) ResetDailyBonus();
}

void DailyGameTimerService::sayacTamam() {
    // Update tests the same flags, but the method is public and may be called at other times.
    if (!isStart || isPendingReward) return;
    setShown(TimeLock, false);
    // An already open car gets neither new keys nor the notice; its buttons are refreshed all the
    // same.
    if (Stored::GetInt(skinKey(0)) == 0) {
        for (int m = 0; m < kSkinsOpened; ++m) PlayerPrefs::SetInt(skinKey(m), 1);
        PlayerPrefs::SetInt(PrefKeys::kHaveNewCar, 1);
        setShown(newcarimage, true);
    }
    for (const auto& b : carButtons)
        if (game::carButtons* button = b.get()) button->ResetCarLocks();
    // Cleared so that Update does not complete the same wait again on the next frame.
    isStart = false;
}

void DailyGameTimerService::ResetDailyBonus() {
    // Only the timer restarts; the skin keys are untouched, so skins already open stay open.
    rewardTimer.SaveDateTimeForLeave();
    isStart = true;
    isPendingReward = false;
}

}  // namespace game
