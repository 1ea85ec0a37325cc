#pragma once
// The layout sizes of an element along one axis (0 horizontal, 1 vertical), as layout groups
// and content size fitters read them:
// - a LayoutElement's set values win;
// - else an element with a layout group reports what its children need (padding included);
// - else an Image with a sprite prefers the sprite's size;
// - else minimum and preferred are 0 (the element takes the size it is given).
// Flexible is 0 unless a LayoutElement sets it.

namespace engine {

class RectTransform;

struct LayoutSizes {
    float min = 0;
    float preferred = 0;
    float flexible = 0;
};

class LayoutUtility {
public:
    static LayoutSizes GetSizes(const RectTransform* rect, int axis);
    static float GetMinSize(const RectTransform* rect, int axis) { return GetSizes(rect, axis).min; }
    static float GetPreferredSize(const RectTransform* rect, int axis) {
        return GetSizes(rect, axis).preferred;
    }
    static float GetFlexibleSize(const RectTransform* rect, int axis) {
        return GetSizes(rect, axis).flexible;
    }
    /// Runs the layout groups and content size fitters of a tree, parents before children.
    static void Rebuild(RectTransform* root);
};

}  // namespace engine
