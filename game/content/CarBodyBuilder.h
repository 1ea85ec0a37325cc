#pragma once
// The look of the generated cars: a silhouette per kind of body (sedan, coupé, hatchback) shaped
// from the car's length, width, height and rear axle, painted in the skin's colour, with wheels
// that turn and steer, head lights and brake lights, and the side-view icon of every skin.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Material;
class Transform;
}  // namespace engine
namespace engine::vehicle {
class ICarController;
}

namespace game::content {

struct CarRecord;

enum class CarBodyKind { Sedan, Coupe, Hatchback };
/// Hatchbacks by their record; coupés are the sporty sedans (names ending in GT, RS or R).
CarBodyKind bodyKindOf(const CarRecord& car);

/// Shapes a freshly built car model (parts "Body", "Front", "Bumper", "Hood", "Glass") and adds
/// its wheels, lights and the component that moves them.
void dressCarModel(engine::GameObject& model, const CarRecord& car);
/// Registers the pixels of the icon texture `iconName` (the car's side view in `paint`).
void registerCarIcon(const std::string& iconName, const CarRecord& car, const engine::Color& paint);

/// Turns the wheels with the car's speed, steers the front ones and lights the brake lights,
/// from the car controller above the model (nothing moves in the garage).
class CarBodyMotion : public engine::Component {
public:
    static constexpr int kExecutionOrder = 100;
    engine::Ref<engine::Transform> wheels[4];  // front left, front right, rear left, rear right
    float wheelRadius = 0.32f;
    std::shared_ptr<engine::Material> brakeMaterial;
    void LateUpdate() override;

private:
    float spin_ = 0;
    engine::Ref<engine::vehicle::ICarController> car_;
    signed char brakeShown_ = -1;                // the brake lights' state last set (-1 none yet)
    const engine::Material* brakeOf_ = nullptr;  // on this material
};

}  // namespace game::content
