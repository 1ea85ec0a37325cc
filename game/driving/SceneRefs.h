#pragma once
// Null-safe writes through scene references: a reference that is not set (or whose object is
// gone) is skipped, as the race displays are optional settings of a scene.

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace game {

inline void setText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (engine::Text* p = t.get()) p->setText(s);
}

inline void setActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* p = go.get()) p->SetActive(on);
}

}  // namespace game
