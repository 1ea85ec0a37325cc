/*
 * Defines the two shared palette colours and finds the caption text inside a button object.
 */
#include "tournament/screens/ScreenKit.h"

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/ui/Text.h"

namespace Tolvyn::Tourney::UI::ScreenKit {

namespace {
// Red sits in bits 16 to 23, so 0x1F3150 gives 31, 49 and 80, divided by 255.
engine::Color hex(unsigned rgb, float alpha = 1) {
    return engine::Color{((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f,
                         alpha};
}
}  // namespace

engine::Color Panel() {
    return hex(0x16233A, 0.92f);
}
engine::Color PanelRaised() {
    return hex(0x1F3150);
}

// Looks at direct children and stops at the first "Label", giving null without one.
engine::Text* CaptionOf(engine::GameObject* button) {
    if (!button) return nullptr;
    for (engine::Transform* t : button->transform()->children()) {
        engine::GameObject* child = engine::detail::objectOf(t);
        if (child->name() == "Label") return child->GetComponent<engine::Text>();
    }
    return nullptr;
}

}  // namespace Tolvyn::Tourney::UI::ScreenKit
