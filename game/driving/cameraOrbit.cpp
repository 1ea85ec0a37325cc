/*
 * Counts the time without a touch in `timer` and sets the camera's `orbitReset` from it, every
 * touched frame restarting the count.
 */
#include "game/driving/cameraOrbit.h"

#include "platform/core/Input.h"
#include "platform/core/Time.h"

namespace game {

void cameraOrbit::Update() {
    engine::vehicle::CarCamera* cam = cfl.get();
    if (!cam) return;
    if (engine::Input::touchCount() > 0) {
        cam->orbitReset = false;
        timer = 0.0f;
        return;
    }
    timer += engine::Time::deltaTime();
    if (timer >= 2.0f) cam->orbitReset = true;
}

void cameraOrbit::OnDisable() {
    // Update no longer runs once disabled, so recentring switched off by a touch is restored here.
    if (engine::vehicle::CarCamera* cam = cfl.get()) cam->orbitReset = true;
}

}  // namespace game
