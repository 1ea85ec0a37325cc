// The car controller seam: the scripted car's timeline and its format, the camera rig's views
// and the global settings.
#include <gtest/gtest.h>

#include "DrivingRig.h"

using namespace drivingtest;
using engine::vehicle::CameraMode;
using engine::vehicle::CarCamera;

// The entries are handed over in the order 1, 0.5, 2, so the car has to go by their times and not
// by their place in the list.
TEST(ScriptedCarTimeline, AppliesEntriesAtTheirTimeAndKeepsTheRest) {
    Engine eng;
    GameObject* go = GameObject::Create("car");
    auto* car = go->AddComponent<ScriptedCar>();
    // With this off, speed doesn't carry the car along, and its position comes from the timeline
    // entry alone.
    car->moveWithSpeed = false;
    std::vector<CarState> timeline;
    timeline.push_back(CarState::FromJson(nlohmann::json::parse(
        R"({"at": 1, "speed": 50, "drifting": true, "gas": 1, "rpm": 5900, "gear": 2, "direction": 1})")));
    timeline.push_back(
        CarState::FromJson(nlohmann::json::parse(R"({"at": 0.5, "steer": 0.3, "position": [1, 2, 3]})")));
    timeline.push_back(
        CarState::FromJson(nlohmann::json::parse(R"({"at": 2, "speed": 5, "direction": -1})")));
    car->setTimeline(timeline);
    // The clock stands at 0.25, before the earliest entry at 0.5, so the car still has its initial
    // values. Steps of 0.25 add up exactly in binary, which lets later checks land right on an
    // entry's time.
    eng.step(1, 0.25);
    EXPECT_EQ(car->speed(), 0.0f);
    eng.step(2, 0.25);  // t = 0.75
    EXPECT_FLOAT_EQ(car->steerInput, 0.3f);
    EXPECT_EQ(go->transform()->position(), Vector3(1, 2, 3));
    // The time now equals the entry's own time, which is enough for it to apply; it doesn't have
    // to be passed.
    eng.step(1, 0.25);  // t = 1.0
    EXPECT_FLOAT_EQ(car->speed(), 50.0f);
    EXPECT_TRUE(car->driftingNow());
    EXPECT_FLOAT_EQ(car->gasInput, 1.0f);
    EXPECT_FLOAT_EQ(car->engineRPM(), 5900.0f);
    EXPECT_EQ(car->currentGear(), 2);
    EXPECT_FLOAT_EQ(car->steerInput, 0.3f) << "roles an entry leaves out keep their value";
    eng.step(4, 0.25);  // t = 2.0
    EXPECT_FLOAT_EQ(car->speed(), 5.0f) << "a magnitude; the direction carries the sign";
    EXPECT_EQ(car->direction(), -1);
    // The entry at 2 says nothing about drifting, so the value from the entry at 1 is still in
    // force.
    EXPECT_TRUE(car->driftingNow());
}

// The timeline must not overwrite gasInput while cinematicControl is set or canControl is cleared.
// The value of 1 held back during the cinematic arrives in the first frame after it.
TEST(ScriptedCarTimeline, DriverInputsYieldToCinematicControl) {
    Engine eng;
    auto* car = GameObject::Create("car")->AddComponent<ScriptedCar>();
    CarState s;
    s.gas = 1;
    car->setTimeline({s});
    car->cinematicControl = true;
    car->gasInput = 0.4f;
    eng.step(2);
    EXPECT_FLOAT_EQ(car->gasInput, 0.4f);
    car->cinematicControl = false;
    eng.step(1);
    EXPECT_FLOAT_EQ(car->gasInput, 1.0f);
    car->canControl = false;
    car->gasInput = 0.0f;
    eng.step(1);
    EXPECT_FLOAT_EQ(car->gasInput, 0.0f);
}

// The speed is in km/h: 36 / 3.6 is 10 m/s, so each step of 0.1 seconds covers one metre.
TEST(ScriptedCarTimeline, MovesAlongItsPathAtItsSpeed) {
    Engine eng;
    GameObject* go = GameObject::Create("car");
    auto* car = go->AddComponent<ScriptedCar>();
    car->drivePath = {Vector3(0, 0, 0), Vector3(0, 0, 10), Vector3(10, 0, 10)};
    CarState s;
    s.speed = 36;  // 10 m/s
    car->setTimeline({s});
    // A frame of zero length lets the speed take effect without moving the car, so the distance is
    // counted from the start of the path.
    eng.step(1, 0.0);
    eng.step(15, 0.1);  // 15 m: 10 up the first leg, 5 along the second
    EXPECT_NEAR(go->transform()->position().x, 5.0f, 1e-3);
    EXPECT_NEAR(go->transform()->position().z, 10.0f, 1e-3);
    EXPECT_NEAR(go->transform()->forward().x, 1.0f, 1e-3) << "faces along the path";
    // Twenty more steps would cover 20 metres, but 5 are left on the path, so the car has to be
    // held at the last point.
    eng.step(20, 0.1);
    EXPECT_NEAR(go->transform()->position().x, 10.0f, 1e-3) << "stops at the end of the path";
    // Without a path it drives straight ahead.
    GameObject* go2 = GameObject::Create("car2");
    auto* car2 = go2->AddComponent<ScriptedCar>();
    car2->setTimeline({s});
    // Ten steps of one metre lead to z 10, so the first frame already moves the car at the speed
    // of its entry.
    eng.step(10, 0.1);
    EXPECT_NEAR(go2->transform()->position().z, 10.0f, 1e-3);
}

// The rows cover an unknown key, a text as time, a list that is too short, a fractional gear, a
// missing coordinate, a number as a flag, a negative time and a value that is no object. Each must
// end in an error that lists the accepted keys.
TEST(ScriptedCarTimeline, RejectsMalformedEntriesNamingTheAcceptedKeys) {
    const char* bad[] = {
        R"({"at": 1, "sped": 3})",
        R"({"at": "soon"})",
        R"({"grounded": [true, true]})",
        R"({"gear": 1.5})",
        R"({"position": [0, 0]})",
        R"({"drifting": 1})",
        R"({"at": -1})",
        R"([1, 2])",
    };
    for (const char* text : bad) {
        try {
            CarState::FromJson(nlohmann::json::parse(text));
            // This is reached only when nothing was thrown. An exception of another type, such as
            // one from the JSON library, isn't caught here and fails the test too.
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("accepted keys: at, speed"), std::string::npos) << e.what();
        }
    }
    const CarState full = CarState::FromJson(nlohmann::json::parse(
        R"({"at": 10, "speed": 50, "drifting": true, "gas": 1, "brake": 0, "steer": 0.3, "handbrake": 0,
            "rpm": 5900, "gear": 2, "direction": 1, "grounded": [true, true, true, false],
            "offRoad": [false, false, false, true], "roll": 0, "position": [0, 0, 0], "changingGear": true})"));
    EXPECT_EQ(full.at, 10);
    // The fourth value differs from the first three in both lists, so a mixed-up order would be
    // noticed. The fields are dereferenced because a key that an entry leaves out has no value.
    EXPECT_EQ((*full.grounded)[3], false);
    EXPECT_EQ((*full.offRoad)[3], true);
    EXPECT_TRUE(*full.changingGear);
}

// ChangeCamera first raises the counter and then picks the view, so a counter of 0 gives view 1,
// the first-person one. From 4 it goes back to 0.
TEST(CameraRig, SwitchCounterViewsAndLights) {
    Engine eng;
    auto* cam = GameObject::Create("rig")->AddComponent<CarCamera>();
    GameObject* lights = makeObject("lights", true);
    cam->hideInFirstPerson = lights;
    struct Case {
        int setCounter;
        CameraMode mode;
        bool lightsShown;
    };
    const Case cases[] = {
        {-1, CameraMode::TPS, true}, {0, CameraMode::FPS, false}, {1, CameraMode::WHEEL, true},
        {3, CameraMode::TOP, true},  {4, CameraMode::TPS, true},  // wraps after the last view
    };
    // The same rig serves each row in turn, so the row after the first-person view also checks
    // that the lights come back.
    for (const Case& c : cases) {
        cam->cameraSwitchCount = c.setCounter;
        cam->ChangeCamera();
        EXPECT_EQ(cam->cameraMode, c.mode) << c.setCounter;
        EXPECT_EQ(lights->activeSelf(), c.lightsShown) << c.setCounter;
        EXPECT_EQ(cam->isFirstPerson(), c.mode == CameraMode::FPS);
    }
}

TEST(CameraRig, FollowsTheCarBehindAtItsDistance) {
    Engine eng;
    GameObject* car = GameObject::Create("car");
    car->transform()->setPosition(Vector3(0, 0, 0));
    auto* cam = GameObject::Create("rig")->AddComponent<CarCamera>();
    cam->playerCar = car->transform();
    // Strong damping lets the rig settle behind the car within the half second simulated below.
    cam->TPSRotationDamping = 100.0f;
    eng.step(5, 0.1);
    const Vector3 p = cam->transform()->position();
    // The car faces along positive z, so behind it means negative z. The limits are loose because
    // the exact resting place isn't the point here.
    EXPECT_LT(p.z, -4.0f) << "behind the car";
    EXPECT_GT(p.y, 1.0f) << "above it";
}

TEST(CarSettingsTable, DefaultsAndLookups) {
    auto& s = engine::vehicle::CarSettings::Instance();
    // The settings are one shared instance, so they are reset first and don't depend on what an
    // earlier test left in them.
    s.resetToDefaults();
    ASSERT_GE(s.groundMaterials.size(), 5u);
    EXPECT_EQ(s.groundIndexOf("grass"), 1);
    EXPECT_EQ(s.groundIndexOf("sand"), 2);
    // An unknown name falls back to index 0, which isn't off-road, so ground without an entry is
    // treated like a road.
    EXPECT_EQ(s.groundIndexOf("unknown"), 0);
    EXPECT_TRUE(engine::vehicle::CarSettings::isOffRoadIndex(1));
    EXPECT_TRUE(engine::vehicle::CarSettings::isOffRoadIndex(2));
    EXPECT_FALSE(engine::vehicle::CarSettings::isOffRoadIndex(0));
    EXPECT_FALSE(engine::vehicle::CarSettings::isOffRoadIndex(4));
}
