#pragma once
// The co-driver on the player's car: when the car enters a call trigger (tag
// "NavigationObject", `naviMini` on it) it shows and speaks the call and arms the automatic
// brake of the race controller with the call's speed limit. Code 13 is the final call.

#include <memory>
#include <vector>

#include "game/driving/naviMini.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Collider;
class GameObject;
}  // namespace engine

namespace game {

class DriftRaceController;

class navigatorColliderControl : public engine::Component {
public:
    static constexpr int kFinalCall = 13;

    engine::Ref<engine::Animator> naviPanel;                    // state "navigationUiAnim"
    std::vector<engine::Ref<engine::GameObject>> newNaviImage;  // index = call code
    std::vector<engine::Ref<engine::GameObject>> oldNaviImage;
    std::vector<std::shared_ptr<engine::AudioClip>> naviSounds;       // voice set B
    std::vector<std::shared_ptr<engine::AudioClip>> naviSoundsWoman;  // voice set A
    engine::Ref<engine::AudioSource> naviSources;
    int newnaviIndex = 0;
    bool firstOpen = false;
    bool finishTrigger = false;
    bool womanSound = true;
    std::vector<int> brakeLimits;  // index = call code: km/h
    engine::Ref<DriftRaceController> raceController;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
