/*
 * Runs the race start in two stages: a timed coroutine that drives the car and hands over the
 * cameras, then a per-frame countdown that holds the car and releases it. The coroutine steers
 * Update through two flags, `animCamFollow` for the camera easing and `startCd` for the countdown.
 * Once the countdown is below zero, `raceBegins` informs the route and the level manager, sets up
 * the car's camera rig and disables the component.
 */
#include "game/driving/rallyManager.h"

#include "game/common/PrefKeys.h"
#include "game/common/StoredValues.h"
#include "game/driving/DriftRaceController.h"
#include "game/driving/LevelManager.h"
#include "game/driving/waypointPath.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/Animator.h"

namespace game {

using engine::GameObject;

void rallyManager::Awake() {
    if (!carCntrool) carCntrool = GetComponent<engine::vehicle::ICarController>();
    if (GameObject* cam = cinematicCam.get()) {
        if (engine::Transform* rig = cam->transform()->parent()) {
            // Detached, the rig no longer moves with its former parent; the reference is kept
            // because `raceBegins` destroys the rig.
            rig->SetParent(nullptr, true);
            cinematicRig_ = rig->gameObject();
        }
    }
    StartCoroutine(rollOut());
}

// Counted from Awake, the throttle opens at about 1 s, braking starts at 3 s, the camera easing at
// 5 s and the countdown at 7 s. The car is looked up again after each wait because it may have
// gone in the meantime.
engine::Routine rallyManager::rollOut() {
    if (auto* car = carCntrool.get()) car->cinematicControl = true;
    co_await engine::WaitForSeconds{1.0};
    if (auto* car = carCntrool.get()) car->gasInput = 0.4f;
    co_await engine::WaitForSeconds{2.0};
    if (auto* car = carCntrool.get()) {
        car->gasInput = 0.0f;
        if (car->speed() > 0.0f && car->direction() > 0) car->brakeInput = 0.7f;  // rolling forward
    }
    co_await engine::WaitForSeconds{2.0};
    animCamFollow = true;
    if (auto* car = carCntrool.get()) {
        car->handbrakeInput = 1.0f;
        car->cinematicControl = false;
    }
    co_await engine::WaitForSeconds{2.0};
    if (engine::Camera* cam = mainCam.get()) {
        cam->gameObject()->SetActive(true);
        cam->setEnabled(true);
    }
    animCamFollow = false;
    if (GameObject* cam = cinematicCam.get()) cam->SetActive(false);
    startCd = true;
}

// Both indices must lie within 0 to 6, as the array access is unchecked. The countdown lights the
// pairs 0 and 4, 1 and 5, 2 and 6; entry 3 is only switched off, when the race begins.
void rallyManager::showLights(int a, int b) {
    if (GameObject* l = startLights[static_cast<size_t>(a)].get()) l->SetActive(true);
    if (GameObject* l = startLights[static_cast<size_t>(b)].get()) l->SetActive(true);
}

void rallyManager::Update() {
    const float dt = engine::Time::deltaTime();
    if (animCamFollow) {
        GameObject* cam = cinematicCam.get();
        engine::Camera* race = mainCam.get();
        if (cam && race) {
            // A running animator could overwrite the position and angles written below.
            if (auto* anim = cam->GetComponent<engine::Animator>()) anim->setEnabled(false);
            // At a frame time of 0.02 s this is 0.04, so 4% of the remaining gap closes per frame;
            // the clamp prevents overshooting on long frames.
            const float t = engine::math::Clamp01(2.0f * dt);
            engine::Transform* from = cam->transform();
            engine::Transform* to = race->transform();
            from->setPosition(from->position() + (to->position() - from->position()) * t);
            from->setEulerAngles(from->eulerAngles() + (to->eulerAngles() - from->eulerAngles()) * t);
        }
    }

    if (!startCd) return;
    auto* car = carCntrool.get();
    countDown -= dt;
    // Applied again every frame of the countdown, so the release further down must come after it.
    if (car) car->handbrakeInput = 1.0f;
    if (countDown >= 2.0f && countDown < 3.0f) {
        showLights(0, 4);
    } else if (countDown >= 1.0f && countDown < 2.0f) {
        showLights(1, 5);
    } else if (countDown >= 0.0f && countDown < 1.0f) {
        // The car is free from here on, up to a second before `raceBegins` runs.
        if (car) {
            car->handbrakeInput = 0.0f;
            car->gameStarted = true;
        }
        showLights(2, 6);
    } else if (countDown < 0.0f) {
        raceBegins();
    }
}

void rallyManager::raceBegins() {
    auto* car = carCntrool.get();
    startCd = false;
    // The release is repeated because a long frame can skip the last second's branch, for instance
    // by going from 0.1 above one second straight to below zero.
    if (car) {
        car->handbrakeInput = 0.0f;
        car->gameStarted = true;
    }
    if (GameObject* l = startLights[3].get()) l->SetActive(false);
    if (GameObject* rig = cinematicRig_.get()) engine::Destroy(rig);

    DriftRaceController* rc = GetComponent<DriftRaceController>();
    waypointPath* route = rc ? rc->waypoints.get() : nullptr;
    if (route) route->startRace = true;

    if (auto* levels = engine::FindObjectOfType<LevelManager>()) levels->modeSelect();

    if (car) {
        if (engine::vehicle::CarCamera* rigCam = car->cameraRig.get()) {
            rigCam->cameraSwitchCount = Stored::GetInt(PrefKeys::kCameraSettings) - 1;
            rigCam->ChangeCamera();
        }
    }
    // The buttons are made visible through their scale, not by activating them.
    for (const auto& b : {pauseBttn, controlBttn, cameraBttn})
        if (GameObject* go = b.get()) go->transform()->setLocalScale(engine::Vector3(1, 1, 1));
    setEnabled(false);
}

}  // namespace game
