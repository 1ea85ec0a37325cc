// The particle system's emission, motion, pause and particle read/write.

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/render/ParticleSystem.h"

namespace {

using namespace engine;

constexpr double kFrame = 0.1;

ParticleSystem* smoke(bool world, const Vector3& at = Vector3(0)) {
    GameObject* go = GameObject::Create("Smoke");
    go->transform()->setPosition(at);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main().simulationSpace =
        world ? ParticleSystemSimulationSpace::World : ParticleSystemSimulationSpace::Local;
    ps->main().startSpeed = 2.0f;
    ps->main().startLifetime = 1.05f;
    ps->emission().rateOverTime = 10.0f;
    return ps;
}

TEST(ParticleSystem, EmitsAtItsRateMovesParticlesAndRetiresThemAfterTheirLifetime) {
    Engine engine;
    ParticleSystem* ps = smoke(true, Vector3(5, 0, 0));
    EXPECT_TRUE(ps->isPlaying());  // plays on awake
    engine.step(5, kFrame);        // 0.5 s of emission at 10 per second
    EXPECT_EQ(ps->particleCount(), 5);
    std::vector<Particle> parts(static_cast<size_t>(ps->main().maxParticles));
    const int n = ps->GetParticles(parts);
    ASSERT_EQ(n, 5);
    // The oldest was emitted 0.4 s ago at the system's world position, moving along +Z.
    EXPECT_NEAR(parts[0].position.x, 5.0f, 1e-5f);
    EXPECT_NEAR(parts[0].position.z, 0.8f, 1e-4f);
    EXPECT_NEAR(parts[0].remainingLifetime, 0.65f, 1e-4f);
    engine.step(20, kFrame);  // steady state: 1.05 s of lifetime at 10 per second
    EXPECT_EQ(ps->particleCount(), 11);

    ps->Stop();
    EXPECT_TRUE(ps->isPlaying());  // until the last particle has died
    engine.step(11, kFrame);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
}

TEST(ParticleSystem, LimitAndGravityAndLocalSpace) {
    Engine engine;
    ParticleSystem* ps = smoke(false, Vector3(5, 0, 0));
    ps->main().maxParticles = 3;
    ps->main().gravityModifier = 1.0f;
    ps->main().startLifetime = 10.0f;
    engine.step(11, kFrame);
    EXPECT_EQ(ps->particleCount(), 3);
    std::vector<Particle> parts(3);
    ASSERT_EQ(ps->GetParticles(parts), 3);
    // Local space: born at the origin of the system, not at its world position.
    EXPECT_NEAR(parts[0].position.x, 0.0f, 1e-5f);
    EXPECT_LT(parts[0].velocity.y, -8.0f);  // ~1 s of falling
    ps->Emit(5);
    EXPECT_EQ(ps->particleCount(), 3);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
}

TEST(ParticleSystem, PauseFreezesAndShiftedParticlesWrittenBackPlayOn) {
    // What a floating origin does: pause, read, shift, write back, play.
    Engine engine;
    ParticleSystem* ps = smoke(true, Vector3(1000, 0, 0));
    engine.step(6, kFrame);
    const bool wasPlaying = ps->isPlaying();
    ASSERT_TRUE(wasPlaying);
    ps->Pause();
    EXPECT_TRUE(ps->isPaused());
    EXPECT_FALSE(ps->isPlaying());
    std::vector<Particle> parts(static_cast<size_t>(ps->main().maxParticles));
    const int n = ps->GetParticles(parts);
    ASSERT_GT(n, 0);
    const Particle before = parts[0];
    engine.step(5, kFrame);  // paused: nothing moves, nothing is emitted
    EXPECT_EQ(ps->particleCount(), n);
    ASSERT_EQ(ps->GetParticles(parts), n);
    EXPECT_EQ(parts[0].position, before.position);
    for (int i = 0; i < n; ++i) parts[static_cast<size_t>(i)].position -= Vector3(1000, 0, 0);
    ps->SetParticles(parts, n);
    if (wasPlaying) ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    ASSERT_EQ(ps->GetParticles(parts), n);
    EXPECT_NEAR(parts[0].position.x, 0.0f, 1e-3f);
    engine.step(1, kFrame);
    ASSERT_GE(ps->GetParticles(parts), n);
    EXPECT_NEAR(parts[0].position.z, before.position.z + 0.2f, 1e-4f);  // moving again
    // Written particles beyond the limit or without lifetime are dropped.
    ps->main().maxParticles = 2;
    std::vector<Particle> three(3);
    three[1].remainingLifetime = 0;
    ps->SetParticles(three, 3);
    EXPECT_EQ(ps->particleCount(), 1);
}

TEST(ParticleSystem, StandsStillAtTimeScaleZeroAndNonLoopingSystemsEnd) {
    Engine engine;
    ParticleSystem* ps = smoke(true);
    engine.step(3, kFrame);
    const int count = ps->particleCount();
    Time::setTimeScale(0);
    engine.step(10, kFrame);
    EXPECT_EQ(ps->particleCount(), count);
    Time::setTimeScale(1);

    ParticleSystem* burst = smoke(true);
    burst->main().loop = false;
    burst->main().duration = 0.3f;
    engine.step(20, kFrame);
    EXPECT_FALSE(burst->isEmitting());
    EXPECT_FALSE(burst->isPlaying());
    EXPECT_EQ(burst->particleCount(), 0);
}

}  // namespace
