/*
 * Measures what a group's children need, then sizes and positions them one axis at a time. Along
 * the main axis setAlongAxis shares the group's length out among the children; across it, each
 * child is fitted on its own. CalculateSizes supplies the totals for that sharing and also answers
 * LayoutUtility::GetSizes, which calls back into it for nested groups.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"

namespace engine {

namespace {
// The anchor's number is read as row * 3 + column, so the enum order matters: value 5 is column 2,
// row 1, giving 1.0 horizontally and 0.5 vertically, where 0 is the top.
float alignmentOnAxis(TextAnchor a, int axis) {
    const int i = static_cast<int>(a);
    return axis == 0 ? (i % 3) * 0.5f : (i / 3) * 0.5f;
}

float rectSize(const RectTransform* r, int axis) {
    return axis == 0 ? r->rect().width : r->rect().height;
}
}  // namespace

std::vector<RectTransform*> LayoutGroup::layoutChildren(bool reverse) const {
    std::vector<RectTransform*> out;
    for (Transform* t : transform()->children()) {
        GameObject* go = t->gameObject();
        if (!go->activeInHierarchy()) continue;
        auto* rt = go->GetComponent<RectTransform>();
        if (!rt) continue;
        if (auto* e = go->GetComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    if (reverse) std::reverse(out.begin(), out.end());
    return out;
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size, bool setSize) {
    // Read before the anchors move, because the current size depends on them.
    if (!setSize) size = rectSize(child, axis);  // kept as it is
    Vector2 amin = child->anchorMin(), amax = child->anchorMax();
    // With both anchors on one edge the parent's size no longer counts, so sizeDelta below is the
    // child's full size.
    amin[axis] = amax[axis] = axis == 0 ? 0.0f : 1.0f;
    child->setAnchors(amin, amax);
    Vector2 sd = child->sizeDelta();
    sd[axis] = size;
    child->setSizeDelta(sd);
    Vector2 ap = child->anchoredPosition();
    const float pivot = child->pivot()[axis];
    // y grows upward while pos is counted down from the top, hence the signs: pos 10, size 40 and
    // pivot 0.5 give x = 30 but y = -30.
    ap[axis] = axis == 0 ? pos + size * pivot : -pos - size * (1 - pivot);
    child->setAnchoredPosition(ap);
}

float LayoutGroup::StartOffset(int axis, float required) const {
    const float size = rectSize(UI::RectOf(gameObject()), axis);
    const float padStart = axis == 0 ? padding.left : padding.top;
    const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    // Size 200, padding 10 on both sides and 100 required leave 80 free; centred, the block starts
    // at 10 + 40 = 50.
    return padStart + (size - (required + pad)) * alignmentOnAxis(childAlignment, axis);
}

LayoutSizes LayoutGroup::CalculateSizes(int axis) const {
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    const bool along = axis == mainAxis();
    LayoutSizes total;
    const auto children = layoutChildren(false);
    for (size_t i = 0; i < children.size(); ++i) {
        LayoutSizes c = control ? LayoutUtility::GetSizes(children[i], axis) : LayoutSizes{};
        if (!control) c.min = c.preferred = rectSize(children[i], axis);
        if (expand) c.flexible = std::max(c.flexible, 1.0f);
        if (along) {
            const float gap = i > 0 ? spacing : 0.0f;
            total.min += c.min + gap;
            total.preferred += c.preferred + gap;
            total.flexible += c.flexible;
        } else {
            total.min = std::max(total.min, c.min);
            total.preferred = std::max(total.preferred, c.preferred);
            total.flexible = std::max(total.flexible, c.flexible);
        }
    }
    total.min += pad;
    total.preferred += pad;
    return total;
}

void LayoutGroup::SetLayout() {
    setAlongAxis(0);
    setAlongAxis(1);
}

void LayoutGroup::setAlongAxis(int axis) {
    const RectTransform* self = UI::RectOf(gameObject());
    const float size = rectSize(self, axis);
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float padStart = axis == 0 ? padding.left : padding.top;
    const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    const float align = alignmentOnAxis(childAlignment, axis);
    const auto children = layoutChildren(reverseArrangement);
    // Has to match the per-child sizes in CalculateSizes; otherwise the shares worked out from its
    // totals would not add up to the group's size.
    auto childSizes = [&](RectTransform* c) {
        LayoutSizes s = control ? LayoutUtility::GetSizes(c, axis) : LayoutSizes{};
        if (!control) s.min = s.preferred = rectSize(c, axis);
        if (expand) s.flexible = std::max(s.flexible, 1.0f);
        return s;
    };
    auto startOffset = [&](float required) { return StartOffset(axis, required); };

    if (axis != mainAxis()) {
        const float inner = size - pad;
        for (RectTransform* c : children) {
            const LayoutSizes s = childSizes(c);
            // The inner std::max calls keep the upper bound from falling below the minimum, which
            // std::clamp requires. With inner 80, minimum 20 and preferred 50 a child gets 50, or
            // 80 if flexible; a minimum of 100 wins and overflows.
            const float space = std::clamp(
                inner, s.min, s.flexible > 0 ? std::max(s.min, size) : std::max(s.min, s.preferred));
            if (control) {
                SetChildAlongAxis(c, axis, startOffset(space), space, true);
            } else {
                const float offsetInCell = (space - rectSize(c, axis)) * align;
                SetChildAlongAxis(c, axis, startOffset(space) + offsetInCell, 0, false);
            }
        }
        return;
    }

    const LayoutSizes total = CalculateSizes(axis);
    float pos = padStart;
    // With no flexible child to take the free space, the whole block is aligned instead. The total
    // includes padding and StartOffset adds it itself, so it is taken off here.
    if (total.flexible == 0 && total.preferred < size) pos = startOffset(total.preferred - pad);
    float lerp = 0;
    // Children get the same fraction of their own range from minimum to preferred: size 150 with
    // totals 100 and 200 gives 0.5. Below the total minimum it stays 0 and the children overflow.
    if (total.min != total.preferred)
        lerp = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
    float perFlexible = 0;
    if (size > total.preferred && total.flexible > 0) perFlexible = (size - total.preferred) / total.flexible;
    for (RectTransform* c : children) {
        const LayoutSizes s = childSizes(c);
        const float childSize = s.min + (s.preferred - s.min) * lerp + s.flexible * perFlexible;
        if (control) {
            SetChildAlongAxis(c, axis, pos, childSize, true);
        } else {
            // An uncontrolled child is not resized; a flexible share only widens its cell, in
            // which it is aligned.
            const float offsetInCell = (childSize - rectSize(c, axis)) * align;
            SetChildAlongAxis(c, axis, pos + offsetInCell, 0, false);
        }
        pos += childSize + spacing;
    }
}

}  // namespace engine
