// The car controller contract, run against every implementation: the roles the game reads
// (speed as a magnitude, the sign in the direction), who writes the inputs and when, the
// automatic reset, the off-road flags of the wheels and the order of a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CarRigs.h"

namespace {

using namespace cartest;

template <class Rig>
class CarContract : public ::testing::Test {};

using Rigs = ::testing::Types<ScriptedRig, PhysicalRig>;
struct RigNames {
    template <class T>
    static std::string GetName(int) {
        return T::kName;
    }
};
TYPED_TEST_SUITE(CarContract, Rigs, RigNames);

TYPED_TEST(CarContract, SpeedIsAMagnitudeAndTheDirectionCarriesTheSign) {
    TypeParam rig;
    EXPECT_GE(rig.car->speed(), 0.0f);
    EXPECT_EQ(rig.car->direction(), 1);

    rig.moveForward();
    EXPECT_GT(rig.car->speed(), 5.0f);
    EXPECT_EQ(rig.car->direction(), 1);
    EXPECT_GT(glm::dot(rig.go->transform()->forward(), rig.go->transform()->position()), 0.0f)
        << "it went the way it faces";

    TypeParam back;
    back.moveBackward();
    EXPECT_GT(back.car->speed(), 2.0f) << "rolling backwards, the speed is still positive";
    EXPECT_EQ(back.car->direction(), -1);
    EXPECT_GE(back.car->currentGear(), 0) << "gears are 0-based; reverse shows in the direction";
    EXPECT_LT(glm::dot(back.go->transform()->forward(), back.go->transform()->position()), 0.0f)
        << "it went backwards";
    EXPECT_GE(back.car->engineRPM(), 0.0f);
}

TYPED_TEST(CarContract, TheDriversInputsApplyOnlyWhileTheDriverHasControl) {
    TypeParam rig;
    struct Case {
        bool canControl, cinematic, driverApplies;
    };
    const Case cases[] = {
        {true, false, true}, {false, false, false}, {true, true, false}, {false, true, false}};
    for (const Case& c : cases) {
        rig.car->canControl = c.canControl;
        rig.car->cinematicControl = c.cinematic;
        rig.drive(0.7f, 0.2f, -0.4f, 0.5f);
        // What the game wrote before the frame.
        rig.car->gasInput = 0.1f;
        rig.car->brakeInput = 0.0f;
        rig.car->steerInput = 0.3f;
        rig.car->handbrakeInput = 0.0f;
        rig.run(1.0 / 60.0);
        if (c.driverApplies) {
            EXPECT_FLOAT_EQ(rig.car->gasInput, 0.7f);
            EXPECT_FLOAT_EQ(rig.car->brakeInput, 0.2f);
            EXPECT_FLOAT_EQ(rig.car->steerInput, -0.4f);
            EXPECT_FLOAT_EQ(rig.car->handbrakeInput, 0.5f);
        } else {
            EXPECT_FLOAT_EQ(rig.car->gasInput, 0.1f) << c.canControl << c.cinematic;
            EXPECT_FLOAT_EQ(rig.car->brakeInput, 0.0f);
            EXPECT_FLOAT_EQ(rig.car->steerInput, 0.3f);
            EXPECT_FLOAT_EQ(rig.car->handbrakeInput, 0.0f);
        }
    }
    // A disabled driver drives nothing; the inputs stay with the game.
    rig.car->canControl = true;
    rig.car->cinematicControl = false;
    rig.driver->setEnabled(false);
    rig.car->gasInput = 0.25f;
    rig.run(0.1);
    EXPECT_FLOAT_EQ(rig.car->gasInput, 0.25f);
    EXPECT_EQ(rig.car->driver(), nullptr);
}

TYPED_TEST(CarContract, TheAutomaticResetFiresAfterTwoSecondsRolledOver) {
    struct Case {
        bool autoReset, kinematic;
        int expectedCalls;
    };
    const Case cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
    for (const Case& c : cases) {
        TypeParam rig;
        int calls = 0;
        rig.car->onAutoReset = [&calls] { ++calls; };
        rig.car->autoReset = c.autoReset;
        rig.setKinematic(c.kinematic);
        rig.tip(180.0f);
        rig.run(1.5);
        EXPECT_EQ(calls, 0) << "not yet";
        EXPECT_GT(rig.car->resetTime(), c.expectedCalls ? 1.0f : -1.0f);
        rig.run(1.0);
        EXPECT_EQ(calls, c.expectedCalls) << c.autoReset << c.kinematic;
        if (c.expectedCalls) {
            EXPECT_LT(rig.car->resetTime(), 1.0f) << "the timer starts again";
        }
    }
    // Upright again before the 2 s are up: the time returns to 0 and nothing fires.
    TypeParam rig;
    int calls = 0;
    rig.car->onAutoReset = [&calls] { ++calls; };
    rig.tip(180.0f);
    rig.run(1.2);
    rig.tip(0.0f);
    rig.run(0.2);
    EXPECT_EQ(rig.car->resetTime(), 0.0f);
    rig.tip(180.0f);
    rig.run(1.2);
    EXPECT_EQ(calls, 0);
}

TYPED_TEST(CarContract, WheelsFlagTheOffRoadSurfaceInGroundControls) {
    for (Surface surface : {Surface::Asphalt, Surface::Grass}) {
        TypeParam rig(surface);
        std::array<bool, 4> flags{};
        flags.fill(surface == Surface::Asphalt);  // the opposite of what must come
        rig.car->groundControls = &flags;
        rig.moveForward();
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(rig.car->wheelGrounded(static_cast<WheelRole>(i))) << i;
            EXPECT_EQ(flags[i], surface == Surface::Grass) << "wheel " << i;
        }
        rig.car->groundControls = nullptr;
    }
}

// ---- the order of a frame --------------------------------------------------------------------

/// Records the inputs it finds in its Update and then overwrites the brake, as the game does.
class GameLogic : public Component {
public:
    std::vector<float> gasSeen;
    void Update() override {
        auto* car = GetComponent<ICarController>();
        gasSeen.push_back(car->gasInput);
        car->brakeInput = 0.5f;
    }
};

/// Two components whose orders the engine must respect whatever their creation order.
int g_probeTick = 0;
struct LateProbe : Component {
    static constexpr int kExecutionOrder = 5;
    int ranAt = -1;
    void Update() override { ranAt = g_probeTick++; }
};
struct EarlyProbe : Component {
    static constexpr int kExecutionOrder = -5;
    int ranAt = -1;
    void Update() override { ranAt = g_probeTick++; }
};

bool engineOrdersComponents() {
    Engine eng;
    GameObject* go = GameObject::Create("probe");
    auto* late = go->AddComponent<LateProbe>();
    auto* early = go->AddComponent<EarlyProbe>();
    eng.step(1);
    return early->ranAt >= 0 && early->ranAt < late->ranAt;
}

TEST(CarFrameOrder, DeclaredOrdersPutTheDriverFirstAndTheGameAfterTheCar) {
    static_assert(ICarInputSource::kExecutionOrder < ICarController::kExecutionOrder);
    static_assert(ICarController::kExecutionOrder < 0, "game logic runs at the default order 0");
    static_assert(TimelineDriver::kExecutionOrder == ICarInputSource::kExecutionOrder, "inherited");
    static_assert(ScriptedCar::kExecutionOrder == ICarController::kExecutionOrder, "inherited");
    SUCCEED();
}

TYPED_TEST(CarContract, InAFrameTheDriverRunsBeforeTheCarAndTheCarBeforeTheGame) {
    if (!engineOrdersComponents()) GTEST_SKIP() << "this engine runs components in creation order only";
    TypeParam rig;
    // Created in the wrong order on purpose: the game's component first, the driver last.
    auto* logic = rig.go->template AddComponent<GameLogic>();
    rig.driver->setEnabled(false);
    auto* lateDriver = rig.go->template AddComponent<TimelineDriver>();
    lateDriver->apply(inputState(0.6f, 0.0f));
    rig.run(3.0 / 60.0);
    ASSERT_FALSE(logic->gasSeen.empty());
    EXPECT_FLOAT_EQ(logic->gasSeen.back(), 0.6f) << "the game reads this frame's driver input";
    EXPECT_FLOAT_EQ(rig.car->brakeInput, 0.5f) << "the game's own change wins for the rest of the frame";
}

}  // namespace
