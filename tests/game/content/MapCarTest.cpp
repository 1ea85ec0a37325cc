// The map scenes build the player's car the chosen way: the scripted car by default, or the
// physical car with the player's input or the autopilot, fitted to the level.
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "game/content/GameData.h"
#include "game/content/MapCar.h"
#include "game/driving/RallyProgress.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/PhysicalCar.h"
#include "platform/vehicle/PlayerCarInput.h"
#include "platform/vehicle/ScriptedCar.h"
#include "platform/vehicle/TimelineDriver.h"

namespace {

using namespace contenttest;
using game::content::MapCarDriver;
using game::content::mapCarDriver;

// Loads map scenes with a chosen driver and checks which components the player's car is built
// from, then how the physical car stands on the road, stands on grass and answers the on-screen
// pedals. The choice is shared state that mapCarDriver() returns by reference. load() writes it
// before loading the scene, as the car is built during the load, and the tests inspect the object
// it returns. Teardown puts the scripted default back, so one test's choice does not carry over
// into the next.
class MapCarTest : public ContentTest {
protected:
    // The reset belongs here and not at the end of each test, because a failed assert leaves the
    // test body early while teardown still runs.
    void TearDown() override {
        mapCarDriver() = MapCarDriver::Script;
        ContentTest::TearDown();
    }
    // Level and car are stored as zero-based numbers, though the level is passed in counting from
    // 1. The result is null if the loaded scene has no PlayerCar, so callers that may meet this
    // assert on it.
    engine::GameObject* load(int level, MapCarDriver driver, int car = 0) {
        mapCarDriver() = driver;
        set("first open", 1);
        set("selectedLevel", level - 1);
        set("car", car);
        // Each season has eight levels and the eighth is the drift level. Level 3 gives season 2 /
        // 8 + 1 = 1 and a rally map; level 16 gives 15 / 8 + 1 = 2 and a drift map.
        const bool drift = level % 8 == 0;
        eng->loadSceneNow(std::string(drift ? "Sezon_" : "Sezon_") + std::to_string((level - 1) / 8 + 1) +
                          (drift ? "_DriftMap" : "_RallyMap"));
        return engine::GameObject::Find("PlayerCar");
    }
};

TEST_F(MapCarTest, TheScriptedCarIsTheDefault) {
    engine::GameObject* car = load(1, MapCarDriver::Script);
    ASSERT_NE(car, nullptr);
    EXPECT_NE(car->GetComponent<engine::vehicle::ScriptedCar>(), nullptr);
    EXPECT_NE(car->GetComponent<engine::vehicle::TimelineDriver>(), nullptr);
    EXPECT_EQ(car->GetComponent<engine::vehicle::PhysicalCar>(), nullptr);
    // The body is kinematic because the script places this car; forces and gravity must not move
    // it.
    EXPECT_TRUE(car->GetComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_EQ(engine::GameObject::Find("OffRoad"), nullptr) << "nothing is added for the scripted car";
}

TEST_F(MapCarTest, ThePhysicalCarIsFittedToTheLevelAndItsCar) {
    struct Case {
        int level;
        MapCarDriver driver;
        int car;
    };
    // The two cases cover both drivers of the physical car, a rally and a drift level, and two
    // different cars.
    for (const Case& c : {Case{3, MapCarDriver::Player, 15}, Case{16, MapCarDriver::Autopilot, 10}}) {
        // The old engine is destroyed first. Assignment alone would construct the new one while
        // the old one still existed.
        eng.reset();
        eng = std::make_unique<engine::Engine>();
        // The new engine starts without the game's content, so it is registered again before a
        // scene is loaded.
        RegisterGameContent(*eng);
        engine::GameObject* root = load(c.level, c.driver, c.car);
        ASSERT_NE(root, nullptr) << c.level;
        auto* car = root->GetComponent<engine::vehicle::PhysicalCar>();
        ASSERT_NE(car, nullptr);
        // The number stored in the car pref is also the index into the car table, so class and
        // mass must come from that entry.
        EXPECT_EQ(car->spec.carClass, game::content::cars()[static_cast<size_t>(c.car)].physics.carClass);
        EXPECT_FLOAT_EQ(car->spec.mass, game::content::cars()[static_cast<size_t>(c.car)].physics.mass);
        EXPECT_EQ(root->GetComponent<engine::vehicle::PlayerCarInput>() != nullptr,
                  c.driver == MapCarDriver::Player);
        auto* pilot = root->GetComponent<engine::vehicle::Autopilot>();
        // Checked in both directions: the autopilot is there when chosen and absent when the
        // player drives, just as with the player's input above.
        EXPECT_EQ(pilot != nullptr, c.driver == MapCarDriver::Autopilot);
        if (pilot) {
            EXPECT_GT(pilot->pathSize(), 100u);
            EXPECT_TRUE(pilot->driftMode) << "level 16 is a drift level";
        }
        auto* body = root->GetComponent<engine::Rigidbody>();
        EXPECT_FALSE(body->isKinematic());
        EXPECT_TRUE(body->useGravity());
        // The bottom of the hull is the box centre less half its height. A centre at 0.8 with a
        // height of 0.9 gives 0.35, which clears the 0.3 limit.
        EXPECT_GE(root->GetComponent<engine::BoxCollider>()->center().y -
                      root->GetComponent<engine::BoxCollider>()->size().y / 2,
                  0.3f)
            << "the hull clears the road";
        for (const auto& m : car->wheelModels) EXPECT_TRUE(m) << "wheel models follow the wheels";
        engine::GameObject* land = engine::GameObject::Find("OffRoad");
        ASSERT_NE(land, nullptr);
        EXPECT_EQ(land->GetComponent<engine::MeshCollider>()->material().name, "grass");
        // On its springs on the road, by the start of the race.
        eng->step(300, 1.0 / 60.0);
        // 300 steps of 1/60 s are five seconds, time for the springs to settle before all four
        // wheels are expected to touch.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(car->wheelGrounded(static_cast<engine::vehicle::WheelRole>(i)))
                << c.level << " wheel " << i;
        // The car's root sits at road level, not at the middle of the body, so once settled its
        // height must be within 5 cm of zero.
        EXPECT_NEAR(root->transform()->position().y, 0.0f, 0.05f);
        EXPECT_FALSE(game::RallyProgress::Instance->finish);
    }
}

TEST_F(MapCarTest, OffTheRoadTheWheelsAreOnGrassAndTheRaceSeesIt) {
    engine::GameObject* root = load(1, MapCarDriver::Player);
    auto* car = root->GetComponent<engine::vehicle::PhysicalCar>();
    auto* race = root->GetComponent<game::DriftRaceController>();
    // One second on the road first, so that the car is standing on its wheels before it is moved.
    eng->step(60, 1.0 / 60.0);
    // Put the car 30 m beside the road.
    auto* body = root->GetComponent<engine::Rigidbody>();
    // While kinematic, the body is not driven by the simulation, so the car can be moved by hand;
    // it is made dynamic again afterwards. The extra 0.1 m of height lets it drop onto the grass
    // during the following second.
    body->setIsKinematic(true);
    root->transform()->setPosition(root->transform()->position() + root->transform()->right() * 30.0f +
                                   engine::Vector3(0, 0.1f, 0));
    body->setIsKinematic(false);
    eng->step(60, 1.0 / 60.0);
    for (int i = 0; i < 4; ++i) {
        // Contact is checked along with the race's flag for the same wheel, so the flag is tested
        // with the wheel on the ground and not in the air.
        EXPECT_TRUE(car->wheelGrounded(static_cast<engine::vehicle::WheelRole>(i)));
        EXPECT_TRUE(race->groundControls[static_cast<size_t>(i)]) << "wheel " << i << " off-road";
    }
}

TEST_F(MapCarTest, TheOnScreenControlsAreDrawnWhereThePointerDrivesTheCar) {
    // A fixed screen size keeps the pedals' pixel rectangles the same wherever the test runs.
    engine::Screen::SetSize(1280, 720);
    engine::GameObject* car = load(1, MapCarDriver::Player);
    ASSERT_NE(car, nullptr);
    auto* input = car->GetComponent<engine::vehicle::PlayerCarInput>();
    ASSERT_NE(input, nullptr);
    struct Case {
        const char* picture;
        float gas, brake;
    };
    for (const Case c : {Case{"GasPedal", 1, 0}, Case{"BrakePedal", 0, 1}}) {
        SCOPED_TRACE(c.picture);
        eng->step(2);
        // The pedal's rectangle is read below and used to aim the mouse, so the layout must be
        // current.
        engine::UI::UpdateLayout();
        engine::Transform* pic = engine::GameObject::Find("RaceCanvas")
                                     ->transform()
                                     ->Find(std::string("TouchControls/") + c.picture);
        ASSERT_NE(pic, nullptr);
        ASSERT_TRUE(pic->gameObject()->activeInHierarchy());
        const engine::Rect r = pic->GetComponent<engine::RectTransform>()->worldRect();
        EXPECT_GT(r.width, 40.0f);
        // The mouse held in the middle of the picture presses it.
        engine::Input::SetMousePosition({r.x + r.width / 2, r.y + r.height / 2});
        engine::Input::SetMouseButton(0, true);
        eng->step(1);
        // The inputs are read after a step, which gives the car's input a chance to see the mouse.
        // Each case also expects the other pedal at 0, so a press must not reach both.
        EXPECT_FLOAT_EQ(input->inputs().gas, c.gas);
        EXPECT_FLOAT_EQ(input->inputs().brake, c.brake);
        // Just outside it, nothing.
        engine::Input::SetMousePosition({r.x - 4, r.y + r.height / 2});
        // The button is still held here and only the pointer has moved, 4 pixels left of the
        // picture's edge, so position alone must release the gas.
        eng->step(1);
        EXPECT_FLOAT_EQ(input->inputs().gas, 0);
        // Let go before the next case, so that its pedal starts with the mouse up.
        engine::Input::SetMouseButton(0, false);
    }
    // Without a player (the scripted car), no pedals are drawn.
    load(1, MapCarDriver::Script);
    eng->step(2);
    engine::Transform* gas =
        engine::GameObject::Find("RaceCanvas")->transform()->Find("TouchControls/GasPedal");
    ASSERT_NE(gas, nullptr);
    // The pedal stays in the scene and is only inactive, which is why it is first asserted to
    // exist.
    EXPECT_FALSE(gas->gameObject()->activeSelf());
}

}  // namespace
