/*
 * Works out an element's layout sizes from its components and runs layout over a tree. GetSizes
 * recurses through LayoutGroup::CalculateSizes when a group holds other groups, while Rebuild goes
 * top down, because a nested group places its children inside the size its parent has just given
 * it.
 */
#include "platform/ui/LayoutUtility.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"

namespace engine {

LayoutSizes LayoutUtility::GetSizes(const RectTransform* rect, int axis) {
    LayoutSizes s;
    if (!rect) return s;
    const GameObject* go = rect->gameObject();
    if (const auto* group = go->GetComponent<LayoutGroup>(); group && group->enabled()) {
        s = group->CalculateSizes(axis);
    } else if (const auto* img = go->GetComponent<Image>(); img && img->enabled() && img->sprite()) {
        s.preferred = axis == 0 ? img->sprite()->rect.width : img->sprite()->rect.height;
    }
    if (const auto* e = go->GetComponent<LayoutElement>(); e && e->enabled()) {
        const float mn = axis == 0 ? e->minWidth : e->minHeight;
        const float pf = axis == 0 ? e->preferredWidth : e->preferredHeight;
        const float fx = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
        // Each value is overridden on its own, so an element can set a minimum and keep the
        // sprite's preferred size.
        if (mn >= 0) s.min = mn;
        if (pf >= 0) s.preferred = pf;
        if (fx >= 0) s.flexible = fx;
    }
    // Layout groups interpolate from min up to preferred, so preferred must not be smaller: sprite
    // width 64 with minWidth 100 reports 100 for both.
    if (s.preferred < s.min) s.preferred = s.min;
    return s;
}

namespace {
void rebuild(RectTransform* rt) {
    GameObject* go = rt->gameObject();
    if (!go->activeInHierarchy()) return;
    // The fitter goes first since the group reads its own rectangle when placing children.
    if (auto* f = go->GetComponent<ContentSizeFitter>(); f && f->enabled()) f->SetLayout();
    if (auto* g = go->GetComponent<LayoutGroup>(); g && g->enabled()) g->SetLayout();
    for (Transform* child : go->transform()->children())
        if (auto* c = child->gameObject()->GetComponent<RectTransform>()) rebuild(c);
}
}  // namespace

void LayoutUtility::Rebuild(RectTransform* root) {
    if (root) rebuild(root);
}

}  // namespace engine
