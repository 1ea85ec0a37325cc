#pragma once
// A burst of flying interface images (the coin shower of a result screen).
//
// At creation the particle picture is taken from the shared setting (SetSharedParticle, set by
// the screens that own the picture; without it the component keeps its own `Particle`), a pool
// of int(Lifetime x EmissionsPerSecond x 1.1 + 1) inactive "Particle" children is built, and the
// system plays when PlayOnAwake. While playing, at the end of every frame the play time and an
// emission timer grow by the scaled frame time; every 1 / EmissionsPerSecond seconds the pool
// pointer advances and the entry at (pool size - 1 - pointer) is launched if it is not flying.
// Emission ends after Duration unless Looping, or with Stop().
//
// One particle flies from the system's centre in EmissionDirection turned by a random angle
// within EmissionAngle; each frame of its Lifetime: velocity = up x Gravity x age + direction x
// SpeedOverLifetime(age / Lifetime) x Speed (+ forceDirection x Force from timeToApply on, when
// AddForceTowards), scale SizeOverLifetime x Size, rotation Rotation x age degrees about the
// screen's normal, colour ColorOverLifetime; then it is hidden. Deactivating the system stops
// the emission and hides every particle.

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "ui/toolkit/AnimationCurve.h"
#include "ui/toolkit/Gradient.h"

namespace engine {
class Image;
struct Sprite;
}  // namespace engine

namespace Tolvyn::UI {

class UIParticleSystem : public engine::Component {
public:
    // ---- settings -----------------------------------------------------------------------
    std::shared_ptr<engine::Sprite> Particle;
    float Duration = 5;
    bool Looping = true;
    float Lifetime = 5;
    float InspectorLifeTime = 5;
    float Speed = 5;
    float inspectorSpeed = 5;
    float Size = 1;
    /// Degrees per second.
    float Rotation = 0;
    bool PlayOnAwake = true;
    float Gravity = -9.81f;
    float inspectorGravity = -9.81f;
    float EmissionsPerSecond = 10;
    engine::Vector2 EmissionDirection{0, 1};
    /// Degrees.
    float EmissionAngle = 90;
    Gradient ColorOverLifetime;
    AnimationCurve SizeOverLifetime = AnimationCurve::Constant(1);
    AnimationCurve SpeedOverLifetime = AnimationCurve::Constant(1);
    bool AddForceTowards = false;
    engine::Vector3 forceDirection{0, 0, 0};
    float Force = 0;
    /// Seconds of a particle's age from which the force applies.
    float timeToApply = 0;

    // ---- run-time -----------------------------------------------------------------------
    bool IsPlaying = false;
    float Playtime = 0;
    std::vector<engine::Ref<engine::Image>> ParticlePool;
    int ParticlePoolPointer = 0;

    void Play();
    void Stop();

    /// The picture every particle system takes at creation (null: each keeps its own).
    static void SetSharedParticle(std::shared_ptr<engine::Sprite> picture);
    static const std::shared_ptr<engine::Sprite>& SharedParticle();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void buildPool();
    engine::Routine emit();
    engine::Routine fly(engine::Ref<engine::Image> particle);

    float emissionTimer_ = 0;
    engine::Coroutine emission_;
};

}  // namespace Tolvyn::UI
