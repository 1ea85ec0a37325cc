// One physics step (bringing the world up to date, the simulation, the touches) in a scene of
// 1,000 or 10,000 static box colliders, with a ball rolling over the ground and a kinematic box
// moved by game code every step. The static colliders stay put, so the cost per step should not
// grow with their number.

#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace engine;

namespace {

struct Mover : Component {
    float t = 0;
    void FixedUpdate() override {
        t += 0.02f;
        transform()->setPosition(Vector3(std::sin(t) * 20.0f, 1.0f, std::cos(t) * 20.0f));
    }
};

void BM_PhysicsStepWithStaticColliders(benchmark::State& state) {
    const int statics = static_cast<int>(state.range(0));
    Engine engine;
    GameObject* scenery = GameObject::Create("Scenery");
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(statics))));
    for (int i = 0; i < statics; ++i) {
        GameObject* post = GameObject::Create("Post", scenery->transform());
        post->transform()->setPosition(Vector3(static_cast<float>(i % side) * 4.0f - 200.0f, 0.5f,
                                               static_cast<float>(i / side) * 4.0f + 50.0f));
        post->AddComponent<BoxCollider>()->setSize(Vector3(1, 1, 1));
    }
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->setPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->setSize(Vector3(1000, 1, 1000));
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->setPosition(Vector3(0, 0.5f, 0));
    ball->AddComponent<SphereCollider>()->setRadius(0.5f);
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->setSleepThreshold(0);  // keeps rolling, never sleeps
    rb->setVelocity(Vector3(3, 0, 1));
    GameObject* cart = GameObject::Create("Cart");
    cart->AddComponent<BoxCollider>()->setSize(Vector3(2, 1, 3));
    cart->AddComponent<Rigidbody>()->setIsKinematic(true);
    cart->AddComponent<Mover>();
    engine.step(2, 0.02);  // everything enters the world
    for (auto _ : state) engine.step(1, 0.02);
    state.counters["static_colliders"] = statics;
}
BENCHMARK(BM_PhysicsStepWithStaticColliders)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
