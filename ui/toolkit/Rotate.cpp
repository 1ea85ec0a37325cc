/*
 * Scales each turn by the frame time: speed 90 over 0.02 s turns the object by -1.8 degrees.
 */
#include "ui/toolkit/Rotate.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace Tolvyn::UI {

void Rotate::Update() {
    transform()->Rotate({0, 0, -speed * engine::Time::deltaTime()}, engine::Space::Self);
}

}  // namespace Tolvyn::UI
