/*
 * Starts a real-time countdown on each enable and deactivates its own object when that runs out.
 */
#include "game/content/TimedNotice.h"

#include "platform/core/GameObject.h"

namespace game::content {

void TimedNotice::OnEnable() {
    StartCoroutine(hideLater());
}

engine::Routine TimedNotice::hideLater() {
    co_await engine::WaitForSecondsRealtime{seconds};
    gameObject()->SetActive(false);
}

}  // namespace game::content
