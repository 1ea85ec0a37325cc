#pragma once
// The start of a race on the player's car rig: a scripted roll-out filmed by the cinematic
// camera, then a three-second start-light countdown that releases the car.
//
// At Awake the cinematic rig (the parent of `cinematicCam`) moves to the scene root and the
// roll-out routine starts; while `animCamFollow` the cinematic camera eases toward the race
// camera; while `startCd` the countdown runs each frame. When it passes 0 the race begins
// (game-started set, level driving parameters applied, camera chosen, buttons shown) and the
// component disables itself.

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/vehicle/ICarController.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace game {

class rallyManager : public engine::Component {
public:
    engine::Ref<engine::vehicle::ICarController> carCntrool;
    engine::Ref<engine::Camera> mainCam;
    engine::Ref<engine::GameObject> cinematicCam;  // its parent is the cinematic rig
    bool animCamFollow = false;
    float countDown = 3.0f;
    bool startCd = false;
    std::array<engine::Ref<engine::GameObject>, 7> startLights;
    engine::Ref<engine::GameObject> pauseBttn, controlBttn, cameraBttn;

    void Awake() override;
    void Update() override;

private:
    engine::Routine rollOut();
    void raceBegins();
    void showLights(int a, int b);
    engine::Ref<engine::GameObject> cinematicRig_;
};

}  // namespace game
