#pragma once
// A daily reward timer on a garage car's entry: the car is not bought but unlocked by waiting
// `unlockTime` seconds of wall-clock time, which also pass while the game is closed (the end of
// the wait is stored under "targetTime{C}", C = `carNo`). While the wait runs, the lock overlay
// `TimeLock` shows the remaining time "hh:mm:ss" on `dailyRewardTimer`; when it is over, skins 0
// to 4 of the car become open (when skin 0 was still locked), the new-car notice shows, and the
// garage's car buttons of the car are refreshed.
//
// The timer sits on its own object in the car's entry: a car that is already available hides
// the lock and switches that object off.
//
// A stored end of the wait that cannot be read, or that lies further ahead than `unlockTime`
// (the device's clock was set back), is brought back to `unlockTime` from now and stored again;
// an end that has passed (the clock was moved forward) completes the wait.

#include <memory>
#include <string>
#include <vector>

#include "game/frontend/RewardTimer.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class carButtons;

class DailyGameTimerService : public engine::Component {
public:
    /// Skins opened by a completed wait: 0 to 4, whatever the car's own skin count.
    static constexpr int kSkinsOpened = 5;

    engine::Ref<engine::Text> dailyRewardTimer;  // remaining time
    engine::Ref<engine::GameObject> TimeLock;    // lock overlay
    std::string carNo = "0";
    int unlockTime = 86400;                       // seconds to wait
    engine::Ref<engine::GameObject> newcarimage;  // the garage's new-car notice
    std::vector<engine::Ref<game::carButtons>> carButtons;
    bool isStart = false;          // the countdown runs
    bool isPendingReward = false;  // blocks the countdown (nothing sets it)
    RewardTimer rewardTimer;

    /// Completes the countdown (only while it runs).
    void sayacTamam();
    /// A new countdown of `unlockTime` seconds from now.
    void ResetDailyBonus();

    void Start() override;
    void Update() override;

private:
    /// Whole seconds remaining; a wait longer than `unlockTime` is stored again as `unlockTime`
    /// from now.
    int remainingSeconds();
    std::string skinKey(int skin) const;
};

}  // namespace game
