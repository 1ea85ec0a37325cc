#pragma once
// What sliding tyres leave behind: smoke (on the road) or dust (off it) from the rear wheels,
// and skid marks on the ground while the car slides, kept as one mesh of the last few hundred
// metres. Skid marks follow the global skid-mark setting of the car controllers.

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class Mesh;
class ParticleSystem;
}  // namespace engine

namespace game::content {

class TyreEffects : public engine::Component {
public:
    static constexpr int kExecutionOrder = 100;
    static constexpr size_t kMaxMarks = 600;  // quads kept, oldest dropped first

    engine::Ref<engine::ParticleSystem> smoke[2], dust[2];  // rear left, rear right
    std::shared_ptr<engine::Mesh> marks;
    /// Sliding now, as the effects see it.
    bool sliding() const { return sliding_; }
    size_t markCount() const { return quads_.size(); }

    void Awake() override;
    void LateUpdate() override;

private:
    struct Quad {
        engine::Vector3 a, b, c, d;
    };
    void addMark(int wheel, const engine::Vector3& at, const engine::Vector3& right);
    void rebuildMesh();
    std::vector<Quad> quads_;
    engine::Vector3 last_[2]{};
    bool haveLast_[2]{false, false};
    bool sliding_ = false;
    bool dirty_ = false;
};

}  // namespace game::content
