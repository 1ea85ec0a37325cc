// The physical car between real bodies of the physics world: a parked car stays put, the car
// classes of assets/cars.json perform as stated, braking, the handbrake and drifts, surfaces,
// gearbox, differentials, the tuning values the race writes, crashes, recoveries, wheel models
// and repeatability.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "CarRigs.h"
#include "platform/physics/Collision.h"
#include "platform/vehicle/PlayerCarInput.h"

namespace {

using namespace cartest;

// Runs the whole car in the physics world and checks what a driver would notice: times, distances,
// angles and gears. The usual path is to build a rig, let it settle, set the pedals with drive,
// advance with run, then read the car or its body. Inputs stay as set until the next drive call.
// Building a rig resets the shared settings, so tests change them only afterwards. Where two
// setups are compared, each gets a fresh rig, and the limits leave a margin around the expected
// effect. This is the physics step used by nearly all of them, in seconds.
constexpr double kStep = 0.02;

// Loads the cars that ship with the game, so a change to their data is tested along with the code.
// An unreadable file leaves the text empty, and parsing that throws, so the tests fail instead of
// passing over no cars.
std::vector<std::pair<std::string, CarSpec>> carsOfAssets() {
    std::ifstream in(RALLY_ASSETS_DIR "/cars.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto j = nlohmann::json::parse(text.str());
    std::vector<std::pair<std::string, CarSpec>> out;
    for (const auto& c : j.at("cars"))
        out.emplace_back(c.at("name").get<std::string>(), CarSpec::FromJson(c.at("physics")));
    return out;
}

/// Signed body slip: the nose to the right of the velocity positive (degrees).
float noseSlip(const PhysicalRig& rig) {
    // The car reports the angle with the opposite sign. Turning it here lets the steering formulas
    // below use positive for a nose that points right.
    return -rig.car->bodySlipAngle();
}

TEST(PhysicalCar, AParkedCarNeitherCreepsNorJitters) {
    PhysicalRig rig;  // settles for 1 s
    const Vector3 start = rig.position();
    const Quaternion turn = rig.go->transform()->rotation();
    float fastest = 0;
    for (int i = 0; i < 3000; ++i) {  // 60 s
        rig.run(kStep, kStep);
        // The highest speed over all steps catches shaking that cancels out and would leave the
        // final position unchanged.
        fastest = std::max(fastest, rig.car->speed());
    }
    EXPECT_LT(glm::length(rig.position() - start), 0.001f) << "no creep over 60 s";
    EXPECT_LT(fastest, 0.05f) << "no jitter";
    EXPECT_LT(math::Angle(turn, rig.go->transform()->rotation()), 0.05f);
    EXPECT_FLOAT_EQ(rig.car->engineRPM(), rig.car->spec.engine.idleRPM);
    for (int i = 0; i < 4; ++i) {
        const auto& w = rig.car->wheelState(static_cast<WheelRole>(i));
        EXPECT_TRUE(w.grounded);
        EXPECT_NEAR(w.compression, 0.0f, 0.02f) << "rests at its design height, wheel " << i;
    }
}

TEST(PhysicalCar, TheHandbrakeHoldsItOnASlope) {
    // A 6 % slope rising along +z; the car faces up it.
    PhysicalRig rig(std::nullopt);
    // The ground is built here and not by the rig, so the car does not settle on a flat surface
    // before the slope is in place.
    GameObject* ground = makeGround(Surface::Asphalt);
    // A rise of 0.06 per metre is an angle of about 3.4 degrees. The minus sign lifts the +z end.
    ground->transform()->setRotation(math::Euler(Vector3(-std::atan(0.06f) * math::Rad2Deg, 0, 0)));
    // The car takes the slope's rotation and starts 0.3 m above it, so its wheels do not begin
    // inside the ground.
    rig.go->transform()->SetPositionAndRotation(Vector3(0, 0.3f, 0), ground->transform()->rotation());
    rig.drive(0, 0, 0, 1);
    rig.run(4.0, kStep);  // dropped onto the slope, it settles
    const Vector3 held = rig.position();
    rig.run(30.0, kStep);
    EXPECT_LT(glm::length(rig.position() - held), 0.02f) << "held by the locked rear wheels";
    rig.drive(0, 0, 0, 0);
    rig.run(5.0, kStep);
    // Without any resistance it would roll about 7 m in these 5 s (half of 9.81 * 0.06 * 25), so 1
    // m leaves room for rolling losses.
    EXPECT_LT(rig.position().z, held.z - 1.0f) << "released, it rolls down";
}

TEST(PhysicalCar, EachClassPerformsWithinItsBand) {
    struct Band {
        // Times are in seconds and top speeds in km/h.
        float zeroTo100Min, zeroTo100Max, topMin, topMax;
    };
    const std::map<std::string, Band> bands = {
        {"hatchback", {7.5f, 9.5f, 195.0f, 230.0f}},
        {"sedan", {6.0f, 8.0f, 225.0f, 265.0f}},
        {"rally", {4.3f, 5.8f, 250.0f, 290.0f}},
        {"sports", {4.8f, 6.2f, 290.0f, 330.0f}},
    };
    std::map<std::string, std::vector<float>> zeroTo100, top;
    for (const auto& [name, spec] : carsOfAssets()) {
        // Ends the test with the car's name before the lookup below, which would throw on an
        // unknown class.
        ASSERT_TRUE(bands.count(spec.carClass)) << name << " has an unknown class " << spec.carClass;
        const Band& band = bands.at(spec.carClass);
        PhysicalRig rig(Surface::Asphalt, spec);
        rig.drive(1);
        // Gives up after 60 s and returns about that time, so a car that never reaches 100 km/h
        // fails the upper limit.
        const double t100 = rig.runUntilSpeed(100.0f);
        for (int i = 0; i < 4500; ++i) {  // 90 s of full throttle
            rig.run(kStep, kStep);
            // At 300 km/h the car would leave the 4 km ground long before the 90 s are over. Past
            // z = 2500 it is set back by 3000 m, which still lies on the mesh, and keeps its
            // speed.
            rig.wrapAround();
        }
        const float vmax = rig.car->speed();
        EXPECT_GE(t100, band.zeroTo100Min) << name;
        EXPECT_LE(t100, band.zeroTo100Max) << name;
        EXPECT_GE(vmax, band.topMin) << name;
        EXPECT_LE(vmax, band.topMax) << name;
        EXPECT_LE(rig.car->engineRPM(), rig.car->maxEngineRPM * 1.01f) << name << ": the limiter holds";
        zeroTo100[spec.carClass].push_back(static_cast<float>(t100));
        top[spec.carClass].push_back(vmax);
        // Drive layouts of the classes.
        const DriveType expected = spec.carClass == "hatchback" ? DriveType::Front
                                   : spec.carClass == "rally"   ? DriveType::All
                                                                : DriveType::Rear;
        EXPECT_EQ(spec.drive, expected) << name;
    }
    // A class without cars yields 0 / 0, which is not a number. Every comparison with that is
    // false, so a missing class fails the checks below.
    auto mean = [](const std::vector<float>& v) {
        float s = 0;
        for (float x : v) s += x;
        return s / static_cast<float>(v.size());
    };
    // Classes a player can feel: each is clearly apart from the next.
    EXPECT_GT(mean(zeroTo100["hatchback"]), mean(zeroTo100["sedan"]) + 0.8f);
    EXPECT_GT(mean(zeroTo100["sedan"]), mean(zeroTo100["rally"]) + 0.8f);
    EXPECT_GT(mean(top["sports"]), mean(top["rally"]) + 20.0f);
    EXPECT_GT(mean(top["rally"]), mean(top["sedan"]) + 10.0f);
    EXPECT_GT(mean(top["sedan"]), mean(top["hatchback"]) + 15.0f);
}

TEST(PhysicalCar, EveryCarStopsFrom100WithinFortyFiveMetres) {
    for (const auto& [name, spec] : carsOfAssets()) {
        PhysicalRig rig(Surface::Asphalt, spec);
        rig.drive(1);
        rig.runUntilSpeed(100.0f);
        const float distance = rig.brakeToStop();
        // From 27.8 m/s, 45 m corresponds to a mean deceleration of 8.6 m/s2 and the lower limit
        // of 30 m to 12.9 m/s2.
        EXPECT_LT(distance, 45.0f) << name;
        EXPECT_GT(distance, 30.0f) << name << ": no better than the tyres allow";
        EXPECT_LT(std::abs(noseSlip(rig)), 3.0f) << name << ": straight";
    }
}

TEST(PhysicalCar, AHandbrakeTurnAt60StartsADrift) {
    PhysicalRig rig;
    rig.drive(1);
    rig.runUntilSpeed(60.0f);
    rig.drive(0, 0, 1, 1);
    float most = 0;
    bool drifted = false;
    for (int i = 0; i < 50; ++i) {  // 1 s
        rig.run(kStep, kStep);
        // Both the largest angle and the drift flag are collected over the second, because the
        // slide may already be fading at its end.
        most = std::max(most, rig.car->rearSlipAngle());
        drifted = drifted || rig.car->driftingNow();
    }
    EXPECT_GT(most, rig.car->driftSlipAngle);
    EXPECT_TRUE(drifted);
    // Without the handbrake the same steering only grips.
    PhysicalRig grip;
    grip.drive(1);
    grip.runUntilSpeed(60.0f);
    // No gas and no handbrake, with 0.3 of the steering. The flag is checked after every step, so
    // even a short false drift is caught.
    grip.drive(0, 0, 0.3f, 0);
    for (int i = 0; i < 50; ++i) {
        grip.run(kStep, kStep);
        EXPECT_FALSE(grip.car->driftingNow()) << i;
    }
}

TEST(PhysicalCar, ADriftIsStartedHeldAndEnded) {
    PhysicalRig rig;
    // More engine torque for this test, so that the throttle alone can keep the rear wheels
    // sliding.
    rig.car->engineTorque = 1600.0f;
    rig.drive(1);
    rig.runUntilSpeed(55.0f);
    // Start: handbrake and the wheel into the turn.
    rig.drive(0.5f, 0, 1, 1);
    rig.run(0.4, kStep);
    // Hold: full throttle, the front wheels along the velocity and a little into the turn.
    int drifting = 0;
    const int holdSteps = 150;  // 3 s
    for (int i = 0; i < holdSteps; ++i) {
        const float slip = noseSlip(rig);
        // Holds the nose about 28 degrees into the turn. At a slip of 28 the wheels point along
        // the velocity (-28); at 20 the result is -12, less countersteer, so the nose turns in
        // further; at 40 it is -52, which pulls it back.
        const float angle = -slip + (28.0f - slip);
        // Steering input is a share of the full lock, so the angle in degrees is divided by the
        // lock and limited to -1..1.
        rig.drive(1.0f, 0, std::clamp(angle / rig.car->steerAngle, -1.0f, 1.0f), 0);
        rig.run(kStep, kStep);
        drifting += rig.car->driftingNow() ? 1 : 0;
    }
    // At least 121 of the 150 steps must count as drifting, so short gaps are allowed.
    EXPECT_GT(drifting, holdSteps * 8 / 10) << "held for most of 3 s";
    EXPECT_GT(rig.car->speed(), 40.0f) << "the throttle keeps the speed up";
    // End: off the throttle, the wheel along the velocity until the car points where it goes.
    for (int i = 0; i < 100; ++i) {
        // Countersteer is now a little less than the slip, with no target angle added, so it fades
        // to zero together with the slip.
        rig.drive(0.3f, 0, std::clamp(-0.8f * noseSlip(rig) / rig.car->steerAngle, -1.0f, 1.0f), 0);
        rig.run(kStep, kStep);
    }
    EXPECT_FALSE(rig.car->driftingNow());
    EXPECT_LT(std::abs(noseSlip(rig)), 5.0f) << "it straightened instead of spinning";
    EXPECT_GT(rig.car->speed(), 20.0f);
}

TEST(PhysicalCar, GrassIsSlowerThanAsphalt) {
    std::map<Surface, float> after10;
    for (Surface s : {Surface::Asphalt, Surface::Grass}) {
        PhysicalRig rig(s);
        rig.drive(1);
        rig.run(10.0, kStep);
        after10[s] = rig.car->speed();
        // The wheel's ground index tells the surfaces apart: 0 for asphalt, 1 for grass. This
        // proves that the material was recognised, not just that the car was slower.
        EXPECT_EQ(rig.car->wheelState(WheelRole::RearLeft).groundIndex, s == Surface::Grass ? 1 : 0);
    }
    EXPECT_LT(after10[Surface::Grass], after10[Surface::Asphalt] * 0.8f);
    // And it stops later on grass.
    std::map<Surface, float> braking;
    for (Surface s : {Surface::Asphalt, Surface::Grass}) {
        PhysicalRig rig(s);
        rig.drive(1);
        // Both cars brake from the same speed, so the distances can be compared directly although
        // grass takes longer to reach it.
        rig.runUntilSpeed(50.0f);
        braking[s] = rig.brakeToStop();
    }
    EXPECT_GT(braking[Surface::Grass], braking[Surface::Asphalt] * 1.3f);
}

TEST(PhysicalCar, AutomaticGearboxShiftsInOrderWithAShiftTime) {
    PhysicalRig rig;
    rig.drive(1);
    // Holds the starting gear and then each new one once, so neighbouring entries are single
    // shifts.
    std::vector<int> gears{rig.car->currentGear()};
    double shifting = 0;
    for (int i = 0; i < 1500; ++i) {  // 30 s
        rig.run(kStep, kStep);
        rig.wrapAround();
        // Shift time is added up in whole steps of 0.02 s, which is why the mean below gets a
        // tolerance of 0.03 s.
        if (rig.car->changingGear()) shifting += kStep;
        if (rig.car->currentGear() != gears.back()) gears.push_back(rig.car->currentGear());
        EXPECT_LE(rig.car->engineRPM(), rig.car->maxEngineRPM * 1.01f);
    }
    // Four entries mean at least three shifts, which also keeps the division by size - 1 away from
    // zero.
    ASSERT_GE(gears.size(), 4u);
    for (size_t i = 1; i < gears.size(); ++i)
        EXPECT_EQ(gears[i], gears[i - 1] + 1) << "one gear at a time, upwards";
    const float perShift = static_cast<float>(shifting / static_cast<double>(gears.size() - 1));
    EXPECT_NEAR(perShift, rig.car->spec.gearbox.shiftTime, 0.03f);
    // Lifting off shifts down again.
    rig.drive(0, 0.6f);
    rig.runUntilSpeed(0.0f, 0.0);
    for (int i = 0; i < 400 && rig.car->speed() > 15.0f; ++i) rig.run(kStep, kStep);
    // Gears count from zero, so this accepts first or second.
    EXPECT_LE(rig.car->currentGear(), 1);
}

TEST(PhysicalCar, BrakeToReverseAndBackWithTheAutomatic) {
    PhysicalRig rig;
    rig.drive(0, 1);
    rig.run(2.0, kStep);
    EXPECT_EQ(rig.car->direction(), -1) << "stopped with the brake held: reverse";
    // forwardSpeed carries a sign, unlike the plain speed of the car, so it can show that the car
    // really moves backwards.
    EXPECT_LT(rig.forwardSpeed(), -5.0f) << "the brake pedal drives backwards";
    // The gas is pressed while the car still rolls backwards. It has to stop, change out of
    // reverse and pull away, all within the 3 s.
    rig.drive(1, 0);
    rig.run(3.0, kStep);
    EXPECT_EQ(rig.car->direction(), 1);
    EXPECT_GT(rig.forwardSpeed(), 5.0f);
    // No reverse while the game holds the car (cinematic control, or control taken away).
    PhysicalRig held;
    held.car->cinematicControl = true;
    // Written straight to the car, not through the timeline driver, so the brake is held by the
    // game itself. It must then act as a brake and not select reverse.
    held.car->brakeInput = 1.0f;
    held.run(2.0, kStep);
    EXPECT_EQ(held.car->direction(), 1);
    EXPECT_LT(held.car->speed(), 0.1f);
}

TEST(PhysicalCar, ManualGearboxObeysTheDriversRequests) {
    PhysicalRig rig;
    // Has to follow the rig's construction, which puts the settings back to automatic.
    CarSettings::Instance().useAutomaticGear = false;
    // The player drives: up arrow for gas, E to shift up.
    rig.driver->setEnabled(false);
    rig.go->AddComponent<PlayerCarInput>();
    Input::SetKey(KeyCode::UpArrow, true);
    rig.run(6.0, kStep);
    EXPECT_EQ(rig.car->currentGear(), 0) << "stays in first";
    EXPECT_GT(rig.car->engineRPM(), rig.car->maxEngineRPM * 0.95f) << "on the limiter";
    EXPECT_LE(rig.car->engineRPM(), rig.car->maxEngineRPM * 1.01f);
    for (int gear = 1; gear <= 2; ++gear) {
        Input::SetKey(KeyCode::E, true);
        // Five steps with the key down must still give one shift. The second that follows lets it
        // finish before the gear is read.
        rig.run(0.1, kStep);  // held over several frames: one request
        Input::SetKey(KeyCode::E, false);
        rig.run(1.0, kStep);
        EXPECT_EQ(rig.car->currentGear(), gear) << "one press, one gear";
    }
    // Down twice from second at speed: first, then no reverse while rolling forwards.
    for (int i = 0; i < 3; ++i) {
        // Three presses from gear 2: the first gives 1, the second 0, and the third is ignored
        // because the car still rolls forwards.
        Input::SetKey(KeyCode::Q, true);
        rig.run(0.05, kStep);
        Input::SetKey(KeyCode::Q, false);
        rig.run(0.5, kStep);
    }
    EXPECT_EQ(rig.car->currentGear(), 0);
    EXPECT_EQ(rig.car->direction(), 1);
    Input::Reset();
    CarSettings::Instance().resetToDefaults();
}

TEST(PhysicalCar, ALimitedSlipDifferentialPullsBetterOnSplitGrip) {
    // Left wheels on grass, right wheels on asphalt.
    std::map<DifferentialType, float> speed;
    std::map<DifferentialType, float> spinGap;
    for (DifferentialType d : {DifferentialType::Open, DifferentialType::Limited}) {
        CarSpec spec;
        spec.differential = d;
        PhysicalRig rig(std::nullopt, spec);
        // Each ground is 400 m wide, so shifted by 200 m to either side they meet at x = 0, right
        // under the middle of the car, with its wheels at -0.8 and 0.8.
        makeGround(Surface::Grass, Vector3(-200.0f, 0, 0));
        makeGround(Surface::Asphalt, Vector3(200.0f, 0, 0));
        rig.run(1.0, kStep);
        rig.drive(1);
        // Kept short, since uneven pull turns the car and could carry both sides onto one surface.
        rig.run(2.5, kStep);
        speed[d] = rig.car->speed();
        // Left minus right in rad/s, so a positive gap means that the wheel on grass spins faster.
        spinGap[d] =
            rig.car->wheelState(WheelRole::RearLeft).omega - rig.car->wheelState(WheelRole::RearRight).omega;
    }
    EXPECT_GT(spinGap[DifferentialType::Open], spinGap[DifferentialType::Limited] + 1.0f)
        << "the open differential lets the grass wheel spin";
    EXPECT_GT(speed[DifferentialType::Limited], speed[DifferentialType::Open] + 3.0f);
}

TEST(PhysicalCar, TheTuningValuesTheRaceWritesTakeEffect) {
    // Engine torque: twice the torque, a quicker start.
    auto to50 = [](float torque) {
        PhysicalRig rig;
        // Changed on the car after it is built, the way the race does it, not in its spec.
        rig.car->engineTorque = torque;
        rig.car->TCS = true;
        rig.drive(1);
        return rig.runUntilSpeed(50.0f);
    };
    EXPECT_GT(to50(1000.0f), to50(2000.0f) * 1.3);
    // Brake torque: half the torque, a longer stop; the finish brake (100000) stops it.
    auto stopDistance = [](float torque, float pedal) {
        PhysicalRig rig;
        rig.drive(1);
        rig.runUntilSpeed(72.0f);
        // Set only once the car is at 72 km/h (20 m/s), so each run brakes from the same speed.
        rig.car->brakeTorque = torque;
        return rig.brakeToStop(pedal);
    };
    EXPECT_GT(stopDistance(500.0f, 1.0f), stopDistance(2000.0f, 1.0f) * 1.4f);
    // 32 m from 20 m/s is a mean deceleration of 6.25 m/s2, which sliding tyres are expected to
    // reach.
    EXPECT_LT(stopDistance(100000.0f, 1.0f), 32.0f) << "the finish brake locks the wheels and stops the car";
    // High-speed steering angle: less lock, a wider turn at 80 km/h.
    auto yawAt80 = [](float highAngle) {
        PhysicalRig rig;
        rig.car->highspeedsteerAngle = highAngle;
        // The reduced angle is tied to 60 km/h, and the turn is driven from 80, so the high-speed
        // value is the one that counts.
        rig.car->highspeedsteerAngleAtspeed = 60.0f;
        rig.drive(1);
        rig.runUntilSpeed(80.0f);
        rig.drive(0.4f, 0, 0.4f);
        rig.run(1.5, kStep);
        // The turning rate about the vertical axis, positive to the right, is read while the car
        // is still cornering.
        return rig.body->angularVelocity().y;
    };
    EXPECT_LT(yawAt80(4.0f), yawAt80(15.0f) * 0.6f);
}

TEST(PhysicalCar, ACrashReachesTheGameAsACollisionOfTheBody) {
    struct Crashes : Component {
        std::vector<float> speeds;
        void OnCollisionEnter(const Collision& c) override {
            speeds.push_back(glm::length(c.relativeVelocity));
        }
    };
    PhysicalRig rig;
    // Added before the car drives off, so any contact between the hull and the road would be
    // recorded and fail the check before the wall is built.
    auto* crashes = rig.go->AddComponent<Crashes>();
    rig.drive(1);
    rig.runUntilSpeed(40.0f);
    EXPECT_TRUE(crashes->speeds.empty()) << "the road itself is never touched";
    GameObject* wall = GameObject::Create("Wall");
    // The wall appears 15 m ahead of a car doing 40 km/h (11 m/s), so it is hit within about two
    // seconds.
    wall->transform()->setPosition(rig.position() + Vector3(0, 1.5f, 15));
    wall->AddComponent<BoxCollider>()->setSize({10, 3, 1});
    rig.drive(0.3f);
    rig.run(3.0, kStep);
    // An assertion that ends the test, because the first element of an empty list must not be read
    // below.
    ASSERT_FALSE(crashes->speeds.empty()) << "hit the wall";
    EXPECT_GT(crashes->speeds.front(), 6.0f) << "a hard impact (the race's damage threshold)";
}

TEST(PhysicalCar, ARecoveryPutsItDownAtRest) {
    PhysicalRig rig;
    rig.drive(1);
    rig.runUntilSpeed(70.0f);
    // What the race's recovery does: kinematic, placed, dynamic again, all in one frame.
    rig.body->setIsKinematic(true);
    rig.go->transform()->SetPositionAndRotation(Vector3(30, 0.05f, 100), math::Euler(Vector3(0, 90, 0)));
    rig.body->setIsKinematic(false);
    rig.drive(0);
    rig.run(0.04, kStep);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(std::abs(rig.car->wheelState(static_cast<WheelRole>(i)).omega), 1.0f)
            << "wheels at rest, " << i;
    rig.run(2.0, kStep);
    EXPECT_LT(rig.car->speed(), 1.0f);
    // The recovery turned the car to face +x, so leftover forward speed would show up in this
    // coordinate.
    EXPECT_NEAR(rig.position().x, 30.0f, 0.5f);
}

TEST(PhysicalCar, WheelModelsSteerSpinAndFollowTheSuspension) {
    PhysicalRig rig;
    GameObject* models = GameObject::Create("WheelModels", rig.go->transform());
    for (size_t i = 0; i < 4; ++i)
        rig.car->wheelModels[i] =
            GameObject::Create("Model" + std::to_string(i), models->transform())->transform();
    // A few steps give the car the chance to place the models, which were all created at the same
    // spot.
    rig.run(0.1, kStep);
    Transform* fl = rig.car->wheelModels[0].get();
    const Vector3 rest = fl->position();
    EXPECT_NEAR(glm::length(rest - rig.car->wheels[0]->transform()->position()), 0.0f, 0.03f);
    rig.drive(0.3f, 0, 1.0f);
    rig.run(1.0, kStep);
    // The axle (the model's right) shows the steering, whatever the wheel's turn.
    const Vector3 axle = rig.go->transform()->InverseTransformDirection(fl->right());
    // A wheel steered right by 30 degrees has its axle at (0.87, 0, -0.5) in the car's frame, and
    // atan2(0.5, 0.87) gives the 30 back. Rolling turns the wheel about this axle and leaves it
    // unchanged.
    const float yaw = std::atan2(-axle.z, axle.x) * math::Rad2Deg;
    EXPECT_GT(yaw, 10.0f) << "steered right";
    EXPECT_NEAR(rig.car->wheelState(WheelRole::FrontLeft).steer, yaw, 1.0f);
    EXPECT_GT(std::abs(rig.car->wheelState(WheelRole::FrontLeft).spin), 90.0f) << "turned";
}

TEST(PhysicalCar, AGroundThatGoesAwayIsNotRemembered) {
    PhysicalRig rig(std::nullopt);
    GameObject* ground = makeGround(Surface::Asphalt);
    rig.run(1.0, kStep);
    // The later checks prove something only if the wheels stood on this ground first.
    ASSERT_TRUE(rig.car->wheelGrounded(WheelRole::FrontLeft));
    Destroy(ground);
    // In one second of free fall the car drops about 5 m, so it is still above the new ground,
    // placed at y = -10.
    rig.run(1.0, kStep);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(rig.car->wheelGrounded(static_cast<WheelRole>(i))) << i;
    EXPECT_LT(rig.position().y, -1.0f) << "it falls";
    // A new ground is found again.
    makeGround(Surface::Grass, Vector3(0, -10.0f, 0));
    rig.run(4.0, kStep);
    EXPECT_TRUE(rig.car->wheelGrounded(WheelRole::RearRight));
    // Index 1 is grass, so the wheel reports the new surface and not the asphalt it stood on
    // before.
    EXPECT_EQ(rig.car->wheelState(WheelRole::RearRight).groundIndex, 1);
}

TEST(PhysicalCar, TheSameInputsGiveTheSamePoseBitForBit) {
    // Each run builds its own rig, which seeds the random numbers and clears inputs and settings,
    // so both start from the same state.
    auto runOnce = [] {
        PhysicalRig rig;
        std::vector<CarState> timeline;
        for (int k = 0; k < 20; ++k) {
            CarState s = inputState(k % 3 == 2 ? 0.2f : 1.0f, k % 5 == 4 ? 0.6f : 0.0f,
                                    std::sin(static_cast<float>(k)) * 0.7f, k == 9 ? 1.0f : 0.0f);
            // The entries begin at 2 s, one per second, so the last starts at 21 s and the 25 s
            // run covers them all.
            s.at = 2.0 + k;
            timeline.push_back(s);
        }
        rig.driver->setTimeline(timeline);
        rig.run(25.0, 1.0 / 60.0);
        const Vector3 p = rig.position();
        const Quaternion q = rig.go->transform()->rotation();
        std::array<float, 7> pose{p.x, p.y, p.z, q.w, q.x, q.y, q.z};
        return pose;
    };
    const auto a = runOnce();
    const auto b = runOnce();
    // Compares the raw bytes, so a difference in the last bit of one float is enough to fail.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), sizeof a), 0);
    // Guards against an empty success: two cars that never moved would match as well.
    EXPECT_GT(std::abs(a[0]) + std::abs(a[2]), 50.0f) << "it went somewhere";
}

}  // namespace
