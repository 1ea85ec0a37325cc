#pragma once
// What the model holder of a car rig hands to the race on the same rig when it builds the
// selected model in a map scene: the damageable parts (front bumper, rear bumper, hood) and
// the engine sound object in use. The race controller implements it; the holder keeps it as
// its race controller reference (absent in the garage).

#include "platform/core/Component.h"

namespace engine {
class GameObject;
class Transform;
namespace vehicle {
class ICarController;
}
}  // namespace engine

namespace game {

class RaceCarParts : public engine::Component {
public:
    /// Parts of the built model; a null part leaves the one held before.
    virtual void takeCarParts(engine::Transform* front, engine::Transform* rear, engine::Transform* hood) = 0;
    /// The engine sound object of the selected car.
    virtual void takeEngineSound(engine::GameObject* sound) = 0;
    /// The car controller of the rig (null before it is found).
    virtual engine::vehicle::ICarController* carController() const = 0;
};

}  // namespace game
