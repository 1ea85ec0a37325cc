#pragma once
// One small rig per car controller implementation, for the contract suite: a fresh engine, a
// ground under the car (asphalt or an off-road surface), the car with its four wheels and a
// timeline driver that feeds it inputs, and ways to bring the car into the states the contract
// talks about (rolling forwards, reversing, on its side). Each rig reaches those states the way
// its car allows: the scripted car is told, the physical car is driven there.

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarSettings.h"
#include "platform/vehicle/CarWheel.h"
#include "platform/vehicle/ICarController.h"
#include "platform/vehicle/ScriptedCar.h"
#include "platform/vehicle/TimelineDriver.h"

namespace cartest {

using namespace engine;
using namespace engine::vehicle;

enum class Surface { Asphalt, Grass };

/// Static ground: a 400 m square box whose top is at y = 0, with the surface's material name.
inline GameObject* makeGround(Surface surface, const Vector3& centre = Vector3(0)) {
    GameObject* g = GameObject::Create("Ground");
    g->transform()->setPosition(centre + Vector3(0, -0.5f, 0));
    auto* box = g->AddComponent<BoxCollider>();
    box->setSize({400, 1, 400});
    PhysicMaterial m;
    m.name = surface == Surface::Grass ? "grass" : "asphalt";
    box->setMaterial(m);
    return g;
}

/// The driver state of a timeline entry.
inline CarState inputState(float gas, float brake = 0, float steer = 0, float handbrake = 0) {
    CarState s;
    s.gas = gas;
    s.brake = brake;
    s.steer = steer;
    s.handbrake = handbrake;
    return s;
}

/// Shared part: engine, stored values, settings, the car object and its wheels.
struct RigBase {
    std::unique_ptr<Engine> eng;
    GameObject* go = nullptr;
    TimelineDriver* driver = nullptr;

    RigBase() {
        PlayerPrefs::UseMemory();
        CarSettings::Instance().resetToDefaults();
        Random::InitState(1);
        Input::Reset();
        eng = std::make_unique<Engine>();
    }
    void addWheels(ICarController* car) {
        GameObject* wheels = GameObject::Create("Wheels", go->transform());
        const Vector3 pos[4] = {
            {-0.8f, 0.35f, 1.35f}, {0.8f, 0.35f, 1.35f}, {-0.8f, 0.35f, -1.35f}, {0.8f, 0.35f, -1.35f}};
        const char* names[4] = {"FL", "FR", "RL", "RR"};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = GameObject::Create(names[i], wheels->transform());
            w->transform()->setLocalPosition(pos[i]);
            auto* cw = w->AddComponent<CarWheel>();
            cw->car = car;
            car->wheels[static_cast<size_t>(i)] = cw;
        }
    }
    /// The driver's inputs from now on.
    void drive(float gas, float brake = 0, float steer = 0, float handbrake = 0) {
        driver->apply(inputState(gas, brake, steer, handbrake));
    }
    void run(double seconds, double dt = 1.0 / 60.0) { eng->stepSeconds(seconds, dt); }
};

struct ScriptedRig : RigBase {
    static constexpr const char* kName = "ScriptedCar";
    ScriptedCar* car = nullptr;

    explicit ScriptedRig(Surface surface = Surface::Asphalt) {
        makeGround(surface);
        go = GameObject::Create("Car");
        car = go->AddComponent<ScriptedCar>();
        driver = go->AddComponent<TimelineDriver>();
        auto* body = go->AddComponent<Rigidbody>();
        body->setUseGravity(false);
        addWheels(car);
        CarState s;
        s.offRoad = std::array<bool, 4>{};
        s.offRoad->fill(surface == Surface::Grass);
        car->apply(s);
        run(0.1);
    }
    void moveForward() {
        CarState s;
        s.speed = 40;
        s.direction = 1;
        car->apply(s);
        drive(1);
        run(0.5);
    }
    void moveBackward() {
        CarState s;
        s.speed = -12;
        s.direction = -1;
        car->apply(s);
        drive(0, 1);
        run(0.5);
    }
    /// Puts the car on its side (roll in degrees) and keeps it there.
    void tip(float rollDegrees) {
        CarState s;
        s.roll = rollDegrees;
        car->apply(s);
    }
    void setKinematic(bool on) { go->GetComponent<Rigidbody>()->setIsKinematic(on); }
};

}  // namespace cartest
