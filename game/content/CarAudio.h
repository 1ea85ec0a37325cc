#pragma once
// The sounds of the player's car: the engine loop pitched by the revs and louder under load,
// tyre squeal from sliding, impacts from collisions, and the race music while its object shows.
// Reads the car controller on the same object; every source is placed at the car in 3D.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class AudioSource;
struct Collision;
}  // namespace engine

namespace game::content {

class CarAudio : public engine::Component {
public:
    static constexpr int kExecutionOrder = 100;
    /// Pitch at the lowest and the highest revs.
    float idlePitch = 0.65f, limiterPitch = 2.3f;
    engine::Ref<engine::AudioSource> squeal;
    engine::Ref<engine::AudioSource> impacts;
    engine::Ref<engine::GameObject> music;

    /// The engine source in use: the active one whose clip is an engine loop (null if none).
    engine::AudioSource* engineSource() const;

    void Awake() override;
    void LateUpdate() override;
    void OnCollisionEnter(const engine::Collision& c) override;

private:
    mutable engine::Ref<engine::AudioSource> engine_;  // the engine sound found last
    mutable double nextSearch_ = 0;                    // real time of the next search without one
    engine::Ref<engine::GameObject> musicOf_;          // the music object whose sources are listed
    std::vector<engine::Ref<engine::AudioSource>> musicSources_;
};

}  // namespace game::content
