#pragma once
// Transparency and input switches for a whole subtree of the interface.
// The effective values of an object combine every enabled group on it and above it, up to and
// including the first one with ignoreParentGroups: alpha multiplies, interactable and
// blocksRaycasts must all be true. A group with blocksRaycasts false lets points through its
// graphics (they are not hit); interactable false leaves them hit but makes the selectables
// inside inert.

#include "platform/core/Component.h"

namespace engine {

class GameObject;

class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    /// Clamped to [0, 1].
    void setAlpha(float a);
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void setBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void setIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

    static float EffectiveAlpha(const GameObject* go);
    static bool EffectiveInteractable(const GameObject* go);
    static bool EffectiveBlocksRaycasts(const GameObject* go);

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
