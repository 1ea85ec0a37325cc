// Who drives: the player's input source (keyboard, gamepad, the three on-screen control types)
// and the autopilot (following an oval with the physical car, planning its speed, getting
// unstuck, drifting on purpose, shifting a manual gearbox).
#include <gtest/gtest.h>

#include <cmath>

#include "CarRigs.h"
#include "platform/core/Screen.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/PlayerCarInput.h"

namespace {

using namespace cartest;

// ---- the player --------------------------------------------------------------------------

struct PlayerRig : ScriptedRig {
    // Added by the constructor and owned by the car object, so it is valid only as long as the
    // rig.
    PlayerCarInput* player = nullptr;
    PlayerRig() {
        // The rig's timeline driver also writes to the car's inputs, so it is switched off to
        // leave the player component as the single source.
        driver->setEnabled(false);
        player = go->AddComponent<PlayerCarInput>();
        // The touch positions in these tests are pixels of a 1000 x 500 screen; another size would
        // move the areas they are meant to hit.
        Screen::SetSize(1000, 500);
    }
    ~PlayerRig() {
        // Keys, touches and the screen size are global and outlive the rig, so they are put back
        // for whatever test runs next.
        Input::Reset();
        Screen::Reset();
    }
    // Advances one frame of dt seconds and returns the component's own inputs by reference. A
    // caller that needs the values after a further frame has to copy them, as the tests do with a
    // and b.
    const CarInputs& frame(double dt = 0.1) {
        run(dt, dt);
        return player->inputs();
    }
};

// A finger resting on the screen, in pixels counted from the bottom left corner.
Touch touchAt(float x, float y, int id = 1) {
    Touch t;
    t.fingerId = id;
    t.position = Vector2(x, y);
    t.phase = TouchPhase::Stationary;
    return t;
}

TEST(PlayerCarInput, KeyboardArrowsWasdAndSpace) {
    PlayerRig rig;
    Input::SetKey(KeyCode::UpArrow, true);
    Input::SetKey(KeyCode::D, true);
    const CarInputs a = rig.frame(0.1);
    EXPECT_FLOAT_EQ(a.gas, 1.0f);
    EXPECT_NEAR(a.steer, 0.3f, 1e-4f) << "the steering moves at 3 per second";
    EXPECT_FLOAT_EQ(rig.car->gasInput, 1.0f) << "and reaches the car";
    // Another 0.5 s at 3 per second would bring the steering to 1.8, so this also shows that it
    // stops at 1.
    rig.frame(0.5);
    EXPECT_FLOAT_EQ(rig.player->inputs().steer, 1.0f);
    Input::SetKey(KeyCode::D, false);
    EXPECT_NEAR(rig.frame(0.1).steer, 0.5f, 1e-4f) << "back to straight at 5 per second";
    Input::SetKey(KeyCode::UpArrow, false);
    Input::SetKey(KeyCode::S, true);
    Input::SetKey(KeyCode::LeftArrow, true);
    Input::SetKey(KeyCode::Space, true);
    // The steering stood at 0.5 to the right. It drops to zero at once and then moves 3 * 0.1 to
    // the left, giving -0.3; without that reset it would still point right.
    const CarInputs b = rig.frame(0.1);
    EXPECT_FLOAT_EQ(b.gas, 0.0f);
    EXPECT_FLOAT_EQ(b.brake, 1.0f);
    EXPECT_FLOAT_EQ(b.handbrake, 1.0f);
    EXPECT_FLOAT_EQ(b.steer, -0.3f) << "turning the other way starts from straight";
}

TEST(PlayerCarInput, GamepadTriggersStickAndButtonsShiftOncePerPress) {
    PlayerRig rig;
    Input::SetGamepadConnected(true);
    Input::SetGamepadAxis(GamepadAxis::RightTrigger, 0.7f);
    Input::SetGamepadAxis(GamepadAxis::LeftTrigger, 0.2f);
    Input::SetGamepadAxis(GamepadAxis::LeftX, -0.56f);
    Input::SetGamepadButton(GamepadButton::South, true);
    Input::SetGamepadButton(GamepadButton::RightShoulder, true);
    const CarInputs a = rig.frame();
    EXPECT_FLOAT_EQ(a.gas, 0.7f);
    EXPECT_FLOAT_EQ(a.brake, 0.2f);
    // The range beyond the dead zone is stretched back to full scale: (0.56 - 0.12) / (1 - 0.12) =
    // 0.5.
    EXPECT_NEAR(a.steer, -0.5f, 1e-4f) << "past a dead zone of 0.12";
    EXPECT_FLOAT_EQ(a.handbrake, 1.0f);
    EXPECT_TRUE(a.gearUp);
    EXPECT_FALSE(rig.frame().gearUp) << "held: no second request";
    Input::SetGamepadAxis(GamepadAxis::LeftX, 0.1f);
    EXPECT_FLOAT_EQ(rig.frame().steer, 0.0f) << "inside the dead zone";
    // The axes keep their values here, so the zero gas can come only from the connection flag.
    Input::SetGamepadConnected(false);
    EXPECT_FLOAT_EQ(rig.frame().gas, 0.0f) << "a disconnected pad drives nothing";
}

TEST(PlayerCarInput, TheControlTypesOfTheSettingsSteerTheirOwnWay) {
    auto& settings = CarSettings::Instance();
    // Touch buttons: held, the steering rises at the button sensitivity (the settings' value + 2).
    {
        // Build the rig before changing any setting: its constructor resets the shared settings to
        // their defaults, which would undo a control type chosen earlier. The blocks below keep
        // the same order.
        PlayerRig rig;
        settings.mobileController = MobileControllerType::TouchScreen;
        settings.UIButtonSensitivity = 4.0f;
        rig.player->press(PlayerCarInput::Button::Right, true);
        // A sensitivity of 4 per second over 0.1 s gives 0.4. The release below takes off 8 * 0.05
        // = 0.4, which lands exactly on zero.
        EXPECT_NEAR(rig.frame(0.1).steer, 0.4f, 1e-4f);
        rig.player->press(PlayerCarInput::Button::Right, false);
        EXPECT_NEAR(rig.frame(0.05).steer, 0.0f, 1e-4f) << "released, gravity 8 brings it back";
        // A finger on the left button's screen area (bottom left) steers left.
        Input::SetTouches({touchAt(60, 50)});
        EXPECT_LT(rig.frame(0.1).steer, -0.3f);
        // And one on the gas area (bottom right) gives gas.
        Input::SetTouches({touchAt(920, 50)});
        EXPECT_FLOAT_EQ(rig.frame().gas, 1.0f);
    }
    // Tilt: the sideways acceleration steers, full lock at 0.5 g.
    {
        PlayerRig rig;
        settings.mobileController = MobileControllerType::Gyro;
        Input::SetAcceleration(Vector3(0.25f, -1, 0));
        // 0.25 g of the 0.5 g needed for full lock is half steering.
        EXPECT_NEAR(rig.frame().steer, 0.5f, 1e-4f);
        rig.player->press(PlayerCarInput::Button::Right, true);
        EXPECT_NEAR(rig.frame().steer, 0.5f, 1e-4f) << "the steering buttons are not used";
    }
    // Steering wheel: a finger at the wheel's right edge is full lock; the interface may set it.
    {
        PlayerRig rig;
        settings.mobileController = MobileControllerType::SteeringWheel;
        // The wheel's centre is at x = 170, so this finger is 150 pixels to its right, which
        // counts as full lock.
        Input::SetTouches({touchAt(320, 100)});
        EXPECT_NEAR(rig.frame().steer, 1.0f, 1e-3f);
        Input::SetTouches({touchAt(170, 100)});
        EXPECT_NEAR(rig.frame().steer, 0.0f, 1e-3f) << "the centre";
        // With no finger left on the wheel, the angle set through the call below decides the
        // steering.
        Input::SetTouches({});
        rig.player->setWheelAngle(-0.4f);
        EXPECT_NEAR(rig.frame().steer, -0.4f, 1e-5f);
    }
    // The settings are shared by the whole process, so the last control type must not leak into
    // later tests.
    settings.resetToDefaults();
}

// ---- the autopilot ----------------------------------------------------------------------

/// An oval of two 150 m straights joined by half circles of `radius`, clockwise seen from above
/// (right-hand bends), points every 2 m, starting at the origin heading +z.
std::vector<Vector3> oval(float radius) {
    std::vector<Vector3> pts;
    const float straight = 150.0f, step = 2.0f;
    // The end point is left out because the next piece begins there, so the path holds no point
    // twice. Each straight gives 75 points.
    auto line = [&](Vector3 from, Vector3 dir) {
        for (float d = 0; d < straight; d += step) pts.push_back(from + dir * d);
    };
    auto arc = [&](Vector3 centre, float startAngle) {
        const float length = 3.14159265f * radius;
        for (float d = 0; d < length; d += step) {
            // The angle decreases, which makes the bend clockwise. The first arc starts at 180
            // degrees, at (0, 0, 150), where the first straight ends, and passes z = 150 + radius
            // before it comes back on the other side.
            const float a = startAngle - d / radius;
            pts.push_back(centre + Vector3(std::cos(a), 0, std::sin(a)) * radius);
        }
    };
    line(Vector3(0, 0, 0), Vector3(0, 0, 1));
    arc(Vector3(radius, 0, straight), 3.14159265f);
    line(Vector3(2 * radius, 0, straight), Vector3(0, 0, -1));
    arc(Vector3(radius, 0, 0), 0.0f);
    return pts;
}

// The physical car with the autopilot at the wheel. The base constructor has already let the car
// settle for a second before the pilot is added, so each test starts from rest at the beginning of
// the first straight.
struct PilotRig : PhysicalRig {
    Autopilot* pilot = nullptr;
    explicit PilotRig(float radius = 50.0f, bool drift = false) {
        driver->setEnabled(false);
        pilot = go->AddComponent<Autopilot>();
        pilot->driftMode = drift;
        pilot->setPath(oval(radius), true);
        // Without this the pilot keeps its hands off, as the test for the time before the start
        // shows.
        car->gameStarted = true;
    }
};

TEST(Autopilot, LapsTheOvalOnTheLineAndSlowsForTheBends) {
    PilotRig rig(40.0f);
    float worst = 0, bendPlan = 1e9f, straightPlan = 0;
    int laps = 0, last = 0;
    for (int i = 0; i < 60 * 60; ++i) {  // a minute
        rig.run(1.0 / 60.0);
        worst = std::max(worst, rig.pilot->lineDistance());
        const int at = rig.pilot->pathIndex();
        // With a radius of 40 the path has 276 points, so a fall of more than 100 means the index
        // wrapped round to the start. A small step backwards is not counted as a lap.
        if (at < last - 100) ++laps;
        last = at;
        const Vector3 p = rig.position();
        // The straights end at z = 150, so beyond 160 the car is well inside the far bend. The
        // lowest plan there is set against the highest one in the middle of the first straight.
        if (p.z > 160.0f) bendPlan = std::min(bendPlan, rig.pilot->plannedSpeed());
        if (p.z > 60.0f && p.z < 90.0f && p.x < 5.0f)
            straightPlan = std::max(straightPlan, rig.pilot->plannedSpeed());
    }
    EXPECT_GE(laps, 2);
    EXPECT_LT(worst, 3.0f) << "it keeps to the line";
    EXPECT_LT(bendPlan, 0.6f * straightPlan) << "braking points before the bends";
    // The speed a friction of 0.8 can hold on a 40 m radius: sqrt(0.8 * 9.81 * 40) is 17.7 m/s, or
    // about 64 km/h, plus 1 km/h of tolerance.
    EXPECT_LT(bendPlan, std::sqrt(0.8f * 9.81f * 40.0f) * 3.6f + 1.0f) << "cornering within the tyres' grip";
    EXPECT_EQ(rig.pilot->recoveries(), 0);
}

TEST(Autopilot, GivesNoInputsBeforeTheStart) {
    PilotRig rig;
    rig.car->gameStarted = false;
    rig.run(1.0);
    const CarInputs& in = rig.pilot->inputs();
    EXPECT_EQ(in.gas, 0.0f);
    EXPECT_EQ(in.steer, 0.0f);
    EXPECT_LT(rig.car->speed(), 0.1f);
}

TEST(Autopilot, BacksOutWhenStuckAndDrivesOn) {
    PilotRig rig;
    GameObject* wall = GameObject::Create("Wall");
    // The wall's near face is at z = 5.5 and the car's nose at 2.2, so there are about 3 m to run
    // up. At 30 m wide it cannot simply be steered around.
    wall->transform()->setPosition({0, 1.5f, 6});
    wall->AddComponent<BoxCollider>()->setSize({30, 3, 1});
    bool reversed = false;
    for (int i = 0; i < 60 * 8; ++i) {
        rig.run(1.0 / 60.0);
        // Remembered over the whole run, since the car is driving forwards again by the end.
        reversed = reversed || rig.car->direction() < 0;
        if (i == 60 * 4) Destroy(wall);  // the way is clear again
    }
    EXPECT_GE(rig.pilot->recoveries(), 1);
    EXPECT_TRUE(reversed);
    EXPECT_GT(rig.position().z, 20.0f) << "on its way again";
}

TEST(Autopilot, FindsItsWayBackToALineFarBesideIt) {
    // The car starts 30 m beside the line (as after a drift that ran wide on an open drift
    // ground): it must head back and drive on the line, not circle beside it.
    for (bool drift : {false, true}) {
        PilotRig rig(40.0f, drift);
        std::vector<Vector3> line = oval(40.0f);
        for (Vector3& p : line) p.x += 30.0f;
        // Replaces the path given by the constructor. The car still stands at the origin, now 30 m
        // to the left of the first straight.
        rig.pilot->setPath(std::move(line), true);
        float closest = 1e9f, lastStretch = 0.0f;
        for (int i = 0; i < 60 * 30; ++i) {
            rig.run(1.0 / 60.0);
            closest = std::min(closest, rig.pilot->lineDistance());
            // Only the last 10 of the 30 s count here. The closest distance shows that the line
            // was reached, this one that it was not left again.
            if (i > 60 * 20) lastStretch = std::max(lastStretch, rig.pilot->lineDistance());
        }
        EXPECT_LT(closest, 2.0f) << (drift ? "drift mode" : "driving");
        EXPECT_LT(lastStretch, 8.0f) << (drift ? "drift mode" : "driving") << ": it stays on the line";
    }
}

TEST(Autopilot, DriftsThroughTheBendsOnPurpose) {
    PilotRig rig(32.0f, true);
    rig.car->engineTorque = 1700.0f;  // as the race's torque assist gives at drift speed
    int inBends = 0, drifting = 0;
    for (int i = 0; i < 60 * 45; ++i) {
        rig.run(1.0 / 60.0);
        // Five metres past the ends of the straights, so only frames clearly inside one of the two
        // bends are counted.
        if (rig.position().z > 155.0f || rig.position().z < -5.0f) {
            ++inBends;
            drifting += rig.car->driftingNow() ? 1 : 0;
        }
    }
    // Stops the test before the division below if the car never reached a bend.
    ASSERT_GT(inBends, 0);
    EXPECT_GT(static_cast<float>(drifting) / static_cast<float>(inBends), 0.4f);
    EXPECT_LT(rig.pilot->lineDistance(), 8.0f) << "still on the track";
}

TEST(Autopilot, ShiftsAManualGearbox) {
    PilotRig rig;
    // Set after the rig is built, because building it resets the settings. From here the gears
    // change only when the pilot asks for it.
    CarSettings::Instance().useAutomaticGear = false;
    int highest = 0;
    for (int i = 0; i < 60 * 20; ++i) {
        rig.run(1.0 / 60.0);
        highest = std::max(highest, rig.car->currentGear());
        EXPECT_LE(rig.car->engineRPM(), rig.car->maxEngineRPM * 1.01f);
    }
    // Gears count from zero, so 2 is the third gear: the pilot has shifted up at least twice.
    EXPECT_GE(highest, 2);
    CarSettings::Instance().resetToDefaults();
}

}  // namespace
