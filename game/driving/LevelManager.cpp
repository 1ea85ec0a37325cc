/*
 * Turns the stored level number into a ready scene and, later, a tuned car. Awake resolves the
 * level record, finds the collaborators that were not wired, and copies the record into the race
 * controller, the clock and the route, with separate drift and rally branches. modeSelect relies
 * on the `levelNo` left by Awake and changes car, camera and input settings when the race begins.
 */
#include "game/driving/LevelManager.h"

#include "game/common/PrefKeys.h"
#include "game/common/StoredValues.h"
#include "game/driving/DriftRaceController.h"
#include "game/driving/RallyProgress.h"
#include "game/driving/waypointPath.h"
#include "game/driving/weatherManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Transform.h"
#include "platform/vehicle/CarCamera.h"
#include "platform/vehicle/CarSettings.h"

namespace game {

using engine::PlayerPrefs;

int LevelManager::weatherIndexFor(const Levels& r) {
    return weatherTableIndex(r.levelWeather);
}

bool LevelManager::isFreeRide() const {
    return Stored::GetInt(PrefKeys::kIsFreeRide) == 1;
}

void LevelManager::Awake() {
    // Set-up moves the car and rewrites the clock, so a repeated Awake has to do nothing.
    if (setUp_) return;
    setUp_ = true;
    if (Stored::GetInt(PrefKeys::kFirstOpen) == 0 && tutorialFinish) tutorialFinish->SetActive(true);

    levelNo = Stored::GetInt(PrefKeys::kSelectedLevel);
    if (levelNo < 0 || levelNo >= static_cast<int>(level.size())) {
        // Past the last level (or a stored value no map knows): start again at level 1.
        engine::Log::Warning("selectedLevel " + std::to_string(levelNo) + " has no record; using 0");
        levelNo = 0;
        PlayerPrefs::SetInt(PrefKeys::kSelectedLevel, 0);
        // An empty list has no record 0 either; the drift flag, route and weather then stay
        // untouched.
        if (level.empty()) return;
    }
    const Levels& R = level[static_cast<size_t>(levelNo)];

    if (!raceController) raceController = engine::FindObjectOfType<DriftRaceController>(true);
    if (!carController) carController = engine::FindObjectOfType<engine::vehicle::ICarController>(true);
    // Instance is assigned in RallyProgress::Awake, which may not have run yet, so a scene search
    // stands in for it.
    RallyProgress* rp = RallyProgress::Instance ? RallyProgress::Instance.get()
                                                : engine::FindObjectOfType<RallyProgress>(true);
    const bool freeRide = isFreeRide();

    if (rp) rp->raceBestTime = R.levelTime;
    DriftRaceController::isDriftMode = R.isDriftMode;
    if (raceController) raceController->waypoints = R.wpoint;
    if (R.map) R.map->SetActive(true);

    if (R.isDriftMode) {
        if (carController && carController->cameraRig) carController->cameraRig->TPSPitchAngle = 10.0f;
        // Free ride keeps the clock's own start value, since RallyProgress counts up there instead
        // of down.
        if (!freeRide && rp) rp->raceTime = R.driftTime;
    } else {
        if (rp) {
            rp->checkpointCount = R.finishPoint;
            rp->checkpointShowCount = R.timeBoardShowCount;
        }
        if (waypointPath* route = R.wpoint.get()) {
            route->wrongPoints = R.wrongWayPoint;
            route->CurrentWayPointID = R.startPoint;
        }
        if (R.levelStartObj) R.levelStartObj->SetActive(true);
        if (R.spawnPoint && carController) {
            engine::Transform* car = carController->transform();
            car->SetPositionAndRotation(R.spawnPoint->transform()->position(),
                                        R.spawnPoint->transform()->rotation());
        }
        if (R.navgationColliders) R.navgationColliders->SetActive(true);
        if (R.skyFake) R.skyFake->SetActive(true);
        // The child count is tested first because GetChild(1) needs a second child.
        if (freeRide && R.levelStartObj && R.levelStartObj->transform()->childCount() > 1)
            R.levelStartObj->transform()->GetChild(1)->gameObject()->SetActive(false);
    }

    if (!weatherMgr) weatherMgr = engine::FindObjectOfType<weatherManager>(true);
    if (weatherMgr) weatherMgr->weatherSelect(weatherIndexFor(R));
}

void LevelManager::modeSelect() {
    auto& settings = engine::vehicle::CarSettings::Instance();
    engine::vehicle::ICarController* car = carController.get();
    // With an empty level list there is no record to read, so the shared drift flag decides.
    const bool drift = levelNo >= 0 && levelNo < static_cast<int>(level.size())
                           ? level[static_cast<size_t>(levelNo)].isDriftMode
                           : DriftRaceController::isDriftMode;
    settings.UIButtonGravity = 8.0f;
    if (drift) {
        if (car && car->cameraRig) {
            car->cameraRig->TPSMaximumFOV = 66.0f;
            car->cameraRig->TPSRotationDamping = 1.8f;
        }
        if (car) {
            car->counterSteeringFactor = 0.04f;
            car->minEngineRPM = 7000.0f;
            car->highspeedsteerAngle = 32.0f;
            car->highspeedsteerAngleAtspeed = 30.0f;
        }
        if (raceController) raceController->siddet = 190.0f;
    } else {
        if (car) {
            // The two branches set different fields: the drift branch leaves TCS, ESP and the
            // traction helper as they are, and the rally branch leaves the steering angles,
            // minimum engine speed and camera values as they are.
            car->TCS = true;
            car->ESP = true;
            car->tractionHelper = true;
            car->counterSteeringFactor = 0.4f;
        }
        if (raceController) raceController->siddet = 400.0f;
    }
}

}  // namespace game
