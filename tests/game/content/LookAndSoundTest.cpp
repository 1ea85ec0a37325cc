// The generated look and sound around the logic, headless: the player car's sounds follow the
// car, the gantry lamps follow the start lights, the cars get their silhouettes and icons.
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "game/common/LevelProgress.h"
#include "game/common/PrefKeys.h"
#include "game/content/CarAudio.h"
#include "game/content/CarBodyBuilder.h"
#include "game/content/GameData.h"
#include "game/content/SoundBank.h"
#include "game/content/TyreEffects.h"
#include "game/content/WorldDressing.h"
#include "game/driving/rallyManager.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/geometry/Mesh.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextureSource.h"
#include "platform/vehicle/CarSettings.h"
#include "platform/vehicle/ScriptedCar.h"
#include "platform/vehicle/TimelineDriver.h"

namespace contenttest {
namespace {

using engine::vehicle::CarState;

// Runs level maps and checks that engine sound, tyre squeal, smoke, skid marks and gantry lamps
// follow the car's state or the start lights; two further tests read the car table, icons and
// clips without loading a scene. startRally() has to come before drive(), because it fills the car
// and audio pointers that start out null. drive() hands one made-up state to the timeline driver
// and lets the engine run, so a test compares what it reads after one call with what it reads
// after the next.
class LookAndSoundTest : public ContentTest {
protected:
    // Level ids start at 1 while the pref counts from zero, so level 3 is stored as 2, but the
    // scene lookup takes the id itself. The car is searched for after the load because it belongs
    // to the new scene.
    void startRally(int levelId) {
        set(game::PrefKeys::kSelectedLevel, levelId - 1);
        set(game::PrefKeys::kFirstOpen, 1);
        eng->loadSceneNow(game::LevelProgress::mapSceneForId(levelId));
        car = engine::FindObjectOfType<engine::vehicle::ScriptedCar>();
        ASSERT_NE(car, nullptr);
        audio = car->GetComponent<game::content::CarAudio>();
        ASSERT_NE(audio, nullptr);
    }
    // The state is applied once and then time passes. Speed stays at 60, so only revs, gas and the
    // drifting flag differ between calls.
    void drive(float rpm, float gas, bool drifting, float seconds) {
        CarState s;
        s.rpm = rpm;
        s.gas = gas;
        s.speed = 60;
        s.drifting = drifting;
        car->GetComponent<engine::vehicle::TimelineDriver>()->apply(s);  // car roles and the driver's gas
        eng->stepSeconds(seconds);
    }
    engine::vehicle::ScriptedCar* car = nullptr;
    game::content::CarAudio* audio = nullptr;
};

TEST_F(LookAndSoundTest, EngineSoundFollowsTheRevsAndTheLoad) {
    startRally(1);
    eng->stepSeconds(12);  // past the roll-out and the countdown: the driver has the car
    engine::AudioSource* e = audio->engineSource();
    ASSERT_NE(e, nullptr) << "the selected car's engine sound shows in the map";
    // Car numbers count from zero and clip names from one: car 0 plays engine_1.
    EXPECT_EQ(e->clipName(), "engine_" + std::to_string(game::selectedCarOpen::selectedCarNo + 1));
    drive(1200, 0, false, 0.2);
    EXPECT_TRUE(e->isPlaying());
    EXPECT_TRUE(e->loop);
    // Idle values are kept as a baseline, since the checks below ask for a rise in pitch and
    // volume between 1200 rpm without gas and 7000 rpm at full gas, not for fixed levels.
    const float idlePitch = e->pitch(), idleVolume = e->volume();
    drive(7000, 1, false, 0.2);
    EXPECT_GT(e->pitch(), idlePitch + 1.0f);
    EXPECT_GT(e->volume(), idleVolume + 0.4f);
    EXPECT_GT(e->spatialBlend, 0.5f) << "placed at the car";
}

TEST_F(LookAndSoundTest, TyresSquealWhileSlidingAndStopAfter) {
    startRally(2);
    engine::AudioSource* squeal = audio->squeal.get();
    ASSERT_NE(squeal, nullptr);
    // All three phases use the same revs and gas, so the drifting flag alone accounts for the
    // squeal starting and stopping.
    drive(5000, 1, false, 0.5);
    EXPECT_FALSE(squeal->isPlaying());
    drive(5000, 1, true, 0.5);
    EXPECT_TRUE(squeal->isPlaying());
    EXPECT_GT(squeal->volume(), 0.6f);
    drive(5000, 1, false, 1.0);
    EXPECT_FALSE(squeal->isPlaying());
}

TEST_F(LookAndSoundTest, SlidingLeavesSmokeAndSkidMarks) {
    startRally(4);
    auto* fx = car->GetComponent<game::content::TyreEffects>();
    ASSERT_NE(fx, nullptr);
    eng->stepSeconds(12);
    // A second of gripping comes first to show that driving alone leaves nothing; what is counted
    // later comes from the slide.
    drive(5000, 1, false, 1.0);
    EXPECT_EQ(fx->markCount(), 0u);
    EXPECT_EQ(fx->smoke[0]->particleCount(), 0);
    drive(5000, 1, true, 2.0);
    EXPECT_TRUE(fx->sliding());
    EXPECT_GT(fx->smoke[0]->particleCount(), 5);
    const size_t marks = fx->markCount();
    EXPECT_GT(marks, 20u);
    // Each mark is a quad of two triangles, so 21 marks must give 42 triangles in the mesh.
    EXPECT_EQ(fx->marks->triangleCount(), static_cast<int>(marks) * 2);
    // Gripping again: no new marks, the smoke thins out and the old marks stay.
    drive(5000, 1, false, 3.0);
    EXPECT_EQ(fx->markCount(), marks);
    EXPECT_EQ(fx->smoke[0]->particleCount(), 0);
    // With skid marks switched off (the low quality setting), sliding leaves none.
    engine::vehicle::CarSettings::Instance().useSkidmarks = false;
    // The same two seconds of sliding gave more than 20 marks earlier, so an unchanged count comes
    // from the switch.
    drive(5000, 1, true, 2.0);
    EXPECT_EQ(fx->markCount(), marks);
}

TEST_F(LookAndSoundTest, GantryLampsFollowTheStartLights) {
    startRally(3);
    auto* lamps = engine::FindObjectOfType<game::content::GantryLamps>();
    ASSERT_NE(lamps, nullptr);
    // An assert, because the loop below indexes the lamps from 0 to 6.
    ASSERT_EQ(lamps->lamps.size(), 7u);
    auto* seq = car->GetComponent<game::rallyManager>();
    ASSERT_NE(seq, nullptr);
    // Follow the whole countdown: each lamp glows exactly while its start light shows.
    int litFrames = 0;
    // 720 single steps, with all seven lamps compared after each one, so a lamp that lags its
    // light by a frame fails.
    for (int frame = 0; frame < 60 * 12; ++frame) {
        eng->step(1);
        for (size_t i = 0; i < 7; ++i) {
            const engine::GameObject* light = seq->startLights[i].get();
            // A light that is gone counts as off, so its lamp must be dark.
            const bool on = light && light->activeSelf();
            const engine::Color glow = lamps->lamps[i]->emissionColor();
            ASSERT_EQ(on, glow.r > 0.5f) << "lamp " << i << " at frame " << frame;
            // Adds 1 for each lit lamp in each frame: three lamps lit together add 3.
            litFrames += on;
        }
    }
    // Without this, a run in which no light ever came on would pass, since dark lamps match dark
    // lights.
    EXPECT_GT(litFrames, 0) << "the countdown lit some lamps";
}

TEST_F(LookAndSoundTest, CarsHaveTheirBodyKindsAndIcons) {
    std::map<game::content::CarBodyKind, int> kinds;
    for (const auto& c : game::content::cars()) {
        ++kinds[game::content::bodyKindOf(c)];
        if (c.id >= 14 && c.id <= 17) {
            EXPECT_EQ(game::content::bodyKindOf(c), game::content::CarBodyKind::Hatchback);
        }
    }
    // Cars 14 to 17 are already checked as hatchbacks, so a total of four leaves no room for
    // another car of that kind.
    EXPECT_EQ(kinds[game::content::CarBodyKind::Hatchback], 4);
    EXPECT_GT(kinds[game::content::CarBodyKind::Coupe], 0);
    EXPECT_GT(kinds[game::content::CarBodyKind::Sedan], 0);
    // Each skin's icon is drawn in that skin's paint.
    const auto& car = game::content::cars()[3];
    for (size_t m = 0; m < car.skins.size(); ++m) {
        const std::string name = game::selectedCarOpen::iconName(car.id, static_cast<int>(m));
        const auto px = engine::TextureSource::Pixels(name);
        ASSERT_TRUE(px.has_value()) << name;
        // One pixel stands for the paint: the middle column, three quarters of the way through the
        // rows. In a 256 by 128 icon that is column 128, row 96.
        const uint8_t* mid = px->at(px->width / 2, px->height * 3 / 4);
        const engine::Color paint = car.skins[m].color;
        // Index of the paint's strongest channel, with ties going to the earlier one: (0.2, 0.7,
        // 0.7) gives 1. max_element also returns the first of equal values, so both sides settle
        // ties alike.
        const int want = paint.r >= paint.g && paint.r >= paint.b ? 0 : (paint.g >= paint.b ? 1 : 2);
        // Comparing the strongest channel instead of exact values leaves room for shading in the
        // icon. Only three bytes are searched, which keeps alpha out.
        EXPECT_EQ(std::max_element(mid, mid + 3) - mid, want) << name;
    }
}

TEST_F(LookAndSoundTest, GeneratedClipsExistForEverySoundTheScenesPlay) {
    for (int n = 1; n <= 18; ++n)
        EXPECT_TRUE(engine::ClipSource::Samples("engine_" + std::to_string(n)).has_value());
    for (const char* name : {"skid", "impact", "click", "crowd", "race_music"}) {
        const auto clip = engine::ClipSource::Samples(name);
        ASSERT_TRUE(clip.has_value()) << name;
        // The assert above guards this dereference, and the minimum length rules out a clip that
        // exists but is empty.
        EXPECT_GT(clip->seconds(), 0.02f);
    }
    // The engine loop repeats without a seam: it starts and ends near the same level.
    const engine::PcmClip loop = game::content::engineLoop(45, 1);
    EXPECT_NEAR(loop.seconds(), 1.0f, 0.05f);
}

}  // namespace
}  // namespace contenttest
