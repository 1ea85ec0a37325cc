/*
 * Drives a pooled particle emitter frame by frame and checks its launches, flight, and stopping
 * and resetting. Each system is configured before its creation hooks run, which size the pool and
 * fill it with inactive images; emission then activates them from the far end of the pool, and a
 * particle is hidden again when its life ends. Frames last 1/32 s, so launch frames and ages can
 * be counted exactly. The picture shared between systems is static and has to be cleared after
 * each test.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "ToolkitTestSupport.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "ui/toolkit/UIParticleSystem.h"

using namespace toolkittest;
using namespace Tolvyn::UI;

namespace {

constexpr double kFrame = 1.0 / 32;  // exact in binary

class UIParticleSystemTest : public ToolkitTest {
protected:
    void TearDown() override {
        // The shared picture outlives the engine of one test and would replace the pictures of
        // systems made in the next.
        UIParticleSystem::SetSharedParticle(nullptr);
        ToolkitTest::TearDown();
    }
    /// A particle system configured before its creation hooks run, as a screen template does.
    UIParticleSystem* make(const std::function<void(UIParticleSystem&)>& configure) {
        RectTransform* c = canvas();
        // Lives until the function returns, so configure sees a component whose hooks have not
        // run, while the caller gets one whose pool is already built.
        BuildScope scope;
        GameObject* go = UI::CreateObject("CoinsWon", c);
        auto* ps = go->AddComponent<UIParticleSystem>();
        configure(*ps);
        return ps;
    }
    // Launched particles are the active ones, so each active flag adds 1.
    static int flying(const UIParticleSystem& ps) {
        int n = 0;
        for (const auto& p : ps.ParticlePool) n += p->gameObject()->activeSelf();
        return n;
    }
};

TEST_F(UIParticleSystemTest, PoolHoldsLifetimeTimesRateWithAMargin) {
    auto coin = Sprite::Whole("coin", 64, 64);
    struct Case {
        float lifetime, rate;
        size_t pool;
    };
    // The sizes fit lifetime x rate x 1.1 + 1 with the fraction dropped: 5 x 10 gives 55 + 1 = 56,
    // and 0.5 x 10 gives 5.5 + 1 = 6.5, hence 6.
    const Case cases[] = {{5, 10, 56}, {2, 5, 12}, {1, 30, 34}, {0.5f, 10, 6}};
    for (const Case& c : cases) {
        UIParticleSystem* ps = make([&](UIParticleSystem& p) {
            // Both lifetimes are set because enabling copies the inspector value over the live
            // one.
            p.Lifetime = p.InspectorLifeTime = c.lifetime;
            p.EmissionsPerSecond = c.rate;
            p.PlayOnAwake = false;
            p.Particle = coin;
        });
        ASSERT_EQ(ps->ParticlePool.size(), c.pool) << c.lifetime << " s at " << c.rate << "/s";
        EXPECT_EQ(ps->transform()->childCount(), static_cast<int>(c.pool));
        for (const auto& p : ps->ParticlePool) {
            EXPECT_EQ(p->gameObject()->name(), "Particle");
            EXPECT_FALSE(p->gameObject()->activeSelf());
            EXPECT_EQ(p->sprite(), coin);
            EXPECT_EQ(p->transform()->localPosition(), Vector3(0, 0, 0));
            EXPECT_EQ(p->transform()->localRotation(), Quaternion(1, 0, 0, 0));
        }
        EXPECT_FALSE(ps->IsPlaying);
    }
}

// The shared picture does not just reach the pool: it also replaces the system's own Particle
// field.
TEST_F(UIParticleSystemTest, SharedPictureWinsWhenSet) {
    auto own = Sprite::Whole("star", 32, 32);
    auto coin = Sprite::Whole("coin", 64, 64);
    UIParticleSystem* a = make([&](UIParticleSystem& p) { p.Particle = own; });
    EXPECT_EQ(a->ParticlePool.front()->sprite(), own);
    UIParticleSystem::SetSharedParticle(coin);
    UIParticleSystem* b = make([&](UIParticleSystem& p) { p.Particle = own; });
    EXPECT_EQ(b->Particle, coin);
    EXPECT_EQ(b->ParticlePool.back()->sprite(), coin);
}

TEST_F(UIParticleSystemTest, EmitsAtItsRateFromTheEndOfThePool) {
    UIParticleSystem* ps = make([](UIParticleSystem& p) { p.EmissionsPerSecond = 8; });  // every 0.125 s
    ASSERT_EQ(ps->ParticlePool.size(), 45u);
    EXPECT_TRUE(ps->IsPlaying);
    // The timer must pass the interval: launches at the ends of frames 5, 9, 13, ...
    engine.step(4, kFrame);
    EXPECT_EQ(flying(*ps), 0);
    engine.step(1, kFrame);
    EXPECT_EQ(flying(*ps), 1);
    EXPECT_TRUE(ps->ParticlePool[43]->gameObject()->activeSelf());  // pointer 1: index 45 - 1 - 1
    engine.step(27, kFrame);                                        // 1 s in all
    // Launches at frames 5, 9, 13, 17, 21, 25 and 29 make seven, filling indices 43 down to 37.
    EXPECT_EQ(flying(*ps), 7);
    EXPECT_FLOAT_EQ(ps->Playtime, 1);
    for (int i = 37; i <= 43; ++i)
        EXPECT_TRUE(ps->ParticlePool[static_cast<size_t>(i)]->gameObject()->activeSelf());

    // Stopped: no more launches, the flying ones go on.
    ps->Stop();
    engine.step(8, kFrame);
    EXPECT_FALSE(ps->IsPlaying);
    EXPECT_EQ(flying(*ps), 7);
    // Played again: the clock starts over.
    ps->Play();
    engine.step(5, kFrame);
    EXPECT_TRUE(ps->IsPlaying);
    // Playtime counts only the five frames since Play, and those are enough for one more launch on
    // top of the seven still flying.
    EXPECT_FLOAT_EQ(ps->Playtime, 5 * kFrame);
    EXPECT_EQ(flying(*ps), 8);
}

// With a lifetime of 1 s a particle's age in seconds is also the used fraction of its life, so the
// curve, the fade and the rotation can be checked against the same number.
TEST_F(UIParticleSystemTest, OneParticleFliesAndIsHiddenAtTheEndOfItsLife) {
    // One launch (Duration shorter than two intervals), straight up at 100 units/s, no gravity.
    UIParticleSystem* ps = make([](UIParticleSystem& p) {
        p.Looping = false;
        // The fifth frame ends at 0.156 s, past both the 0.125 s interval and this duration, so
        // the single launch and the end of emission fall in the same frame.
        p.Duration = 0.15f;
        p.EmissionsPerSecond = 8;
        p.EmissionAngle = 0;
        p.Speed = p.inspectorSpeed = 100;
        p.Gravity = p.inspectorGravity = 0;
        p.Lifetime = p.InspectorLifeTime = 1;
        p.Size = 2;
        p.SizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
        p.Rotation = 90;
        p.ColorOverLifetime = Gradient::Fade(Color::white(), Color::clear());
        p.AddForceTowards = true;
        p.forceDirection = {1, 0, 0};
        p.Force = 40;
        p.timeToApply = 0.5f;
    });
    engine.step(5, kFrame);
    ASSERT_EQ(flying(*ps), 1);
    // The first launch takes the last slot but one, as the pointer has already moved to 1.
    Image* coin = ps->ParticlePool[ps->ParticlePool.size() - 2].get();
    EXPECT_FALSE(ps->IsPlaying);  // the emission is over
    // Its first step ran with the launch frame's time; 11 more frames make 0.375 s.
    engine.step(11, kFrame);
    Transform* t = coin->transform();
    EXPECT_NEAR(t->localPosition().y, 100 * 0.375f, 1e-3);
    EXPECT_NEAR(t->localPosition().x, 0, 1e-4);
    // At age 12/32 = 0.375 the curve has dropped from 1 to 0.625, and Size 2 turns that into a
    // scale of 1.25.
    EXPECT_NEAR(t->localScale().x, 2 * (1 - 0.375f), 1e-4);
    EXPECT_NEAR(math::Angle(t->localRotation(), math::Euler({0, 0, 90 * 0.375f})), 0, 0.05f);
    EXPECT_NEAR(coin->color().a, 1 - 0.375f, 1e-4);
    // From half its life on the force pushes it right: 40 units/s for the frames at age >= 0.5.
    engine.step(8, kFrame);  // age 0.625: frames at ages 0.5, 0.53, 0.56, 0.59, 0.625
    EXPECT_NEAR(t->localPosition().x, 40 * 5 * kFrame, 1e-3);
    engine.step(11, kFrame);  // age 0.96875
    EXPECT_TRUE(coin->gameObject()->activeSelf());
    // The age reaches exactly 1 after the first of these frames and passes it with the second, so
    // the check holds whether or not the limit itself counts as alive.
    engine.step(2, kFrame);
    EXPECT_FALSE(coin->gameObject()->activeSelf());
}

TEST_F(UIParticleSystemTest, GravityAndTheEmissionCone) {
    UIParticleSystem* ps = make([](UIParticleSystem& p) {
        p.EmissionsPerSecond = 16;
        p.Speed = p.inspectorSpeed = 200;
        p.Gravity = p.inspectorGravity = 0;
        p.EmissionAngle = 90;
    });
    engine.step(64, kFrame);
    int seen = 0;
    for (const auto& p : ps->ParticlePool) {
        if (!p->gameObject()->activeSelf()) continue;
        const Vector3 at = p->transform()->localPosition();
        // Close to the origin the direction is not meaningful, so such particles are left out of
        // the angle check.
        if (glm::length(at) < 1) continue;
        // Within 45 degrees of straight up.
        EXPECT_LE(std::fabs(std::atan2(at.x, at.y)) * math::Rad2Deg, 45.01f);
        ++seen;
    }
    // One launch every two frames gives about 31 in 64 frames; the count makes sure the loop has
    // really tested a good number of particles.
    EXPECT_GT(seen, 20);

    // Gravity alone: velocity = gravity x age, summed frame by frame.
    UIParticleSystem* drop = make([](UIParticleSystem& p) {
        p.Looping = false;
        p.Duration = 0.15f;
        p.EmissionsPerSecond = 8;
        p.Speed = p.inspectorSpeed = 0;
        p.Gravity = p.inspectorGravity = -100;
    });
    engine.step(5, kFrame);
    Image* coin = drop->ParticlePool[drop->ParticlePool.size() - 2].get();
    ASSERT_TRUE(coin->gameObject()->activeSelf());
    engine.step(9, kFrame);  // 10 steps
    // The speed grows before the move in each step, so the first step already falls by 100 / 32 /
    // 32. The ten steps sum to about -5.37, whereas the continuous formula would give -4.88, far
    // outside the tolerance.
    double y = 0;
    for (int i = 1; i <= 10; ++i) y += -100 * (i * kFrame) * kFrame;
    EXPECT_NEAR(coin->transform()->localPosition().y, y, 1e-3);
}

// Enabling copies the inspector values over the live ones, so the Speed of 50 set at run time is
// lost when the object is switched off and on. Switching off also stops the emission, and
// switching on again does not restart it; that takes a call to Play.
TEST_F(UIParticleSystemTest, EnablingResetsAndDeactivatingHidesEverything) {
    UIParticleSystem* ps = make([](UIParticleSystem& p) {
        p.inspectorSpeed = 7;
        p.inspectorGravity = -3;
        p.InspectorLifeTime = 2;
    });
    EXPECT_FLOAT_EQ(ps->Speed, 7);
    EXPECT_FLOAT_EQ(ps->Gravity, -3);
    EXPECT_FLOAT_EQ(ps->Lifetime, 2);
    engine.step(32, kFrame);
    ASSERT_GT(flying(*ps), 0);
    ps->Speed = 50;
    ps->gameObject()->SetActive(false);
    EXPECT_FALSE(ps->IsPlaying);
    ps->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(ps->Speed, 7);
    EXPECT_EQ(flying(*ps), 0);
    engine.step(32, kFrame);
    EXPECT_EQ(flying(*ps), 0);  // nothing plays until asked
    ps->Play();
    engine.step(32, kFrame);
    EXPECT_GT(flying(*ps), 0);

    // A paused game freezes the particles.
    Time::setTimeScale(0);
    Transform* moving = nullptr;
    for (const auto& p : ps->ParticlePool)
        if (p->gameObject()->activeSelf()) moving = p->transform();
    ASSERT_NE(moving, nullptr);
    const Vector3 at = moving->localPosition();
    // The particle must have left the origin, or standing still would prove nothing about the
    // pause.
    ASSERT_GT(glm::length(at), 1);
    engine.step(10, kFrame);
    EXPECT_EQ(moving->localPosition(), at);
}

}  // namespace
