// Audio sources: play on awake, clip end, loop, pause, one-shots and the listener volume.

#include <gtest/gtest.h>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace {

using namespace engine;

constexpr double kFrame = 0.1;

TEST(AudioSource, PlaysOnEnableStopsAtTheClipEndAndLoopsWhenAsked) {
    Engine engine;
    auto call = std::make_shared<AudioClip>("navi_left_3", 0.45f);
    GameObject* go = GameObject::Create("CoDriver");
    auto* once = go->AddComponent<AudioSource>();  // enabled before it has a clip: silent
    EXPECT_FALSE(once->isPlaying());
    once->setClip(call);
    once->Play();
    EXPECT_TRUE(once->isPlaying());
    EXPECT_EQ(once->clipName(), "navi_left_3");
    // Four frames reach 0.4 s, still inside the clip; the fifth passes its end.
    engine.step(4, kFrame);
    EXPECT_TRUE(once->isPlaying());
    engine.step(1, kFrame);
    EXPECT_FALSE(once->isPlaying());  // 0.5 s > 0.45 s
    EXPECT_EQ(once->playCount(), 1);

    GameObject* engineSound = GameObject::Create("EngineSound");
    // Deactivated before the component is added, so that play on awake waits until the clip and
    // the loop flag are set. Otherwise the source would be enabled with nothing to play, as `once`
    // was.
    engineSound->SetActive(false);
    auto* loop = engineSound->AddComponent<AudioSource>();
    loop->setClip(call);
    loop->loop = true;
    engineSound->SetActive(true);  // plays on awake
    EXPECT_TRUE(loop->isPlaying());
    // 1.0 s is more than two lengths of the 0.45 s clip, so the position must have wrapped to stay
    // below 0.45.
    engine.step(10, kFrame);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_LT(loop->time(), 0.45f);
    // Pausing holds the position and reports not playing; UnPause goes on without another Play.
    loop->Pause();
    const float at = loop->time();
    engine.step(3, kFrame);
    EXPECT_FLOAT_EQ(loop->time(), at);
    EXPECT_FALSE(loop->isPlaying());
    loop->UnPause();
    EXPECT_TRUE(loop->isPlaying());
    engineSound->SetActive(false);  // a disabled source falls silent
    EXPECT_FALSE(loop->isPlaying());
}

TEST(AudioListener, VolumeIsClampedKeptAcrossScenesAndScalesSources) {
    Engine engine;
    engine.registerScene("a", 0, [] {});
    engine.registerScene("b", 1, [] {});
    engine.loadSceneNow("a");
    GameObject* go = GameObject::Create("Music");
    auto* src = go->AddComponent<AudioSource>();
    src->setVolume(0.5f);
    // Clamped to 1, so the source ends at 0.5 * 1 and not at 0.5 * 2.
    AudioListener::setVolume(2.0f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_FLOAT_EQ(src->effectiveVolume(), 0.5f);
    AudioListener::setVolume(0.0f);  // "sounds settings" off
    EXPECT_FLOAT_EQ(src->effectiveVolume(), 0.0f);
    engine.loadSceneNow("b");
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);

    // The rest of the test uses a new source, made after the load, and leaves the one from scene
    // "a" alone.
    auto clip = std::make_shared<AudioClip>("click", 1.0f);
    GameObject* other = GameObject::Create("Click");
    auto* s = other->AddComponent<AudioSource>();
    s->setClip(clip);
    s->Play();
    AudioListener::setPause(true);
    engine.step(5, kFrame);
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    // The listener volume is still 0 here, yet five frames move the clip on by 0.5 s: pause stops
    // the clock, volume does not.
    AudioListener::setPause(false);
    engine.step(5, kFrame);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    s->mute = true;
    // With the listener back at 1, only `mute` can make the effective volume zero.
    AudioListener::setVolume(1.0f);
    EXPECT_FLOAT_EQ(s->effectiveVolume(), 0.0f);
    // A one-shot is counted and remembered even while the source is muted.
    s->PlayOneShot(std::make_shared<AudioClip>("navi_13"));
    EXPECT_EQ(s->oneShotCount(), 1);
    EXPECT_EQ(s->lastOneShot()->name, "navi_13");
}

}  // namespace
