#pragma once
// The daily reward timers of the garage: every car whose record has an "unlockTime" gets a
// timer on its entry of the car list ("DailyTimer"), a lock overlay over its skin buttons
// ("TimeLock", which takes the clicks while it shows) with the remaining time on it
// ("DailyRewardTimer"), and the garage's new-car notice to show when the wait is over.

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game::content {

/// Adds the timers to the rows "Car{N+1}" of the garage's `carList`; `newCarNotice` is the
/// garage's new-car notice.
void buildDailyTimers(engine::Transform* carList, engine::GameObject* newCarNotice);

}  // namespace game::content
