/*
 * Installs itself as the camera rig's axis source at start, so the rig's axis queries are answered
 * by `GetAxis` from touch movement or the engine's input.
 */
#include "game/driving/mobileCameraAxisInput.h"

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace game {

void mobileCameraAxisInput::Start() {
    if (!rig) rig = engine::FindObjectOfType<engine::vehicle::CarCamera>(true);
    engine::vehicle::CarCamera* r = rig.get();
    if (!r) return;
    // The callback captures a Ref instead of `this`, since the rig may outlive this component;
    // once the Ref is empty, the engine's axis answers.
    engine::Ref<mobileCameraAxisInput> self(this);
    r->setInputAxisSource([self](const std::string& axis) {
        const mobileCameraAxisInput* s = self.get();
        return s ? s->GetAxis(axis) : engine::Input::GetAxis(axis);
    });
}

float mobileCameraAxisInput::GetAxis(const std::string& axisName) const {
    if (axisName == "Mouse X") {
        // With a sensitivity of 10, a movement of 50 reads as 5.
        if (engine::Input::touchCount() > 0)
            return engine::Input::GetTouch(0).deltaPosition.x / TouchSensitivity.x;
        return engine::Input::GetAxis(axisName);
    }
    if (axisName == "Mouse Y") {
        if (engine::Input::touchCount() > 0)
            return engine::Input::GetTouch(0).deltaPosition.y / TouchSensitivity.y;
        return engine::Input::GetAxis(axisName);
    }
    engine::Log::Error("Input <" + axisName + "> not recognyzed.");
    return 0.0f;
}

}  // namespace game
