#pragma once
// Spins its object about its own forward axis: -speed degrees per second of game time
// (clockwise on screen for a positive speed).

#include "platform/core/Component.h"

namespace Tolvyn::UI {

class Rotate : public engine::Component {
public:
    /// Degrees per second.
    float speed = 0;

    void Update() override;
};

}  // namespace Tolvyn::UI
