/*
 * Folds every enabled group from an object's transform upwards into one alpha or one flag. The
 * three static queries share a single walk and start from 1 or true, so an object without groups
 * is opaque and interactive. Nothing is cached: a query walks the parents again.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace engine {

void CanvasGroup::setAlpha(float a) {
    alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a);
}

namespace {
// Calls fn(group) for every enabled group that applies to `go`, nearest first; stops after a
// group that ignores its parents.
template <class Fn>
void forEachGroup(const GameObject* go, Fn fn) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            fn(*g);
            // Only marks the stop, so other groups on this same object still count before the walk
            // ends.
            if (g->ignoreParentGroups()) stop = true;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float a = 1;
    forEachGroup(go, [&](const CanvasGroup& g) { a *= g.alpha(); });
    return a;
}

bool CanvasGroup::EffectiveInteractable(const GameObject* go) {
    bool on = true;
    forEachGroup(go, [&](const CanvasGroup& g) { on = on && g.interactable(); });
    return on;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject* go) {
    bool on = true;
    forEachGroup(go, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts(); });
    return on;
}

}  // namespace engine
