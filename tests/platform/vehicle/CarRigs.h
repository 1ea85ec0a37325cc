#pragma once
// One small rig per car controller implementation, for the contract suite: a fresh engine, a
// ground under the car (asphalt or an off-road surface), the car with its four wheels and a
// timeline driver that feeds it inputs, and ways to bring the car into the states the contract
// talks about (rolling forwards, reversing, on its side). Each rig reaches those states the way
// its car allows: the scripted car is told, the physical car is driven there.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/core/geometry/Mesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarSettings.h"
#include "platform/vehicle/CarWheel.h"
#include "platform/vehicle/ICarController.h"
#include "platform/vehicle/PhysicalCar.h"
#include "platform/vehicle/ScriptedCar.h"
#include "platform/vehicle/TimelineDriver.h"

namespace cartest {

using namespace engine;
using namespace engine::vehicle;

enum class Surface { Asphalt, Grass };

/// Static ground: a flat mesh 400 m wide and 4 km long (x -200..200, z -1000..3000) at y = 0,
/// in 50 m squares, with the surface's material name.
inline GameObject* makeGround(Surface surface, const Vector3& origin = Vector3(0)) {
    GameObject* g = GameObject::Create("Ground");
    g->transform()->setPosition(origin);
    auto mesh = std::make_shared<Mesh>("ground");
    std::vector<Vector3> v;
    std::vector<int> tri;
    const int nx = 8, nz = 80;
    for (int iz = 0; iz <= nz; ++iz)
        for (int ix = 0; ix <= nx; ++ix)
            v.emplace_back(-200.0f + 50.0f * static_cast<float>(ix), 0.0f,
                           -1000.0f + 50.0f * static_cast<float>(iz));
    for (int iz = 0; iz < nz; ++iz)
        for (int ix = 0; ix < nx; ++ix) {
            const int a = iz * (nx + 1) + ix, b = a + 1, c = a + nx + 1, d = c + 1;
            tri.insert(tri.end(), {a, c, b, b, c, d});
        }
    mesh->setVertices(std::move(v));
    mesh->setTriangles(std::move(tri));
    auto* col = g->AddComponent<MeshCollider>();
    col->setSharedMesh(mesh);
    PhysicMaterial m;
    m.name = surface == Surface::Grass ? "grass" : "asphalt";
    col->setMaterial(m);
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

/// The physical car on a flat ground: a 1.8 x 1.1 x 4.4 m hull above the wheels.
struct PhysicalRig : RigBase {
    static constexpr const char* kName = "PhysicalCar";
    PhysicalCar* car = nullptr;
    Rigidbody* body = nullptr;

    /// `surface` none: the test builds the ground itself (before or after the car).
    explicit PhysicalRig(std::optional<Surface> surface = Surface::Asphalt, const CarSpec& spec = CarSpec{},
                         const Vector3& at = Vector3(0)) {
        if (surface) makeGround(*surface);
        go = GameObject::Create("Car");
        go->transform()->setPosition(at);
        car = go->AddComponent<PhysicalCar>();
        car->spec = spec;
        driver = go->AddComponent<TimelineDriver>();
        body = go->AddComponent<Rigidbody>();
        auto* hull = go->AddComponent<BoxCollider>();
        hull->setSize({1.8f, 1.1f, 4.4f});
        hull->setCenter({0, 0.85f, 0});
        addWheels(car);
        if (surface) run(1.0);  // settles on its springs
    }
    void moveForward() {
        drive(1);
        run(2.0);
    }
    void moveBackward() {
        drive(0, 1);
        run(3.0);
    }
    void tip(float rollDegrees) {
        Vector3 e = go->transform()->eulerAngles();
        e.z = rollDegrees;
        go->transform()->SetPositionAndRotation(go->transform()->position() + Vector3(0, 1.5f, 0),
                                                math::Euler(e));
        body->setVelocity(Vector3(0));
        body->setAngularVelocity(Vector3(0));
    }
    void setKinematic(bool on) { body->setIsKinematic(on); }
    float forwardSpeed() const { return glm::dot(body->velocity(), go->transform()->forward()) * 3.6f; }
    Vector3 position() const { return go->transform()->position(); }
    /// Keeps a long run on the ground: past z = 2500 the car moves back 3 km with its velocity
    /// (as the game's floating origin does).
    void wrapAround() {
        const Vector3 p = position();
        if (p.z > 2500.0f) go->transform()->setPosition(p - Vector3(0, 0, 3000));
    }
    /// Drives with the given inputs until the speed reaches `kmh` (or `limit` seconds pass);
    /// returns the seconds it took.
    /// Brakes until the car stands (before the automatic gearbox would take reverse); returns
    /// the distance travelled.
    float brakeToStop(float pedal = 1.0f, double limit = 20.0) {
        drive(0, pedal);
        const Vector3 from = position();
        for (double t = 0; t < limit && car->speed() > 0.3f; t += 0.02) run(0.02, 0.02);
        return glm::length(position() - from);
    }
    double runUntilSpeed(float kmh, double limit = 60.0) {
        double t = 0;
        while (car->speed() < kmh && t < limit) {
            run(0.02, 0.02);
            wrapAround();
            t += 0.02;
        }
        return t;
    }
};

}  // namespace cartest
