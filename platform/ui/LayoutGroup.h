#pragma once
// Base of HorizontalLayoutGroup and VerticalLayoutGroup. Places the active children of its
// rectangle in a row or a column, in sibling order, inside `padding`, `spacing` apart, aligned by
// `childAlignment`. Children are anchored at the group's top left.
//
// Along the row: with childControl the group sets each child's size to its minimum, plus a
// share of the space up to the preferred sizes, plus a share of what remains by flexible size
// (childForceExpand counts every child as flexible 1); without it each child keeps its size.
// Across the row: a controlled child spans the inner size (limited to its preferred size
// unless flexible); an uncontrolled one keeps its size and is aligned.
// Runs in the canvas's layout pass (the frame's UILayout step, or UI::UpdateLayout).

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/Text.h"

namespace engine {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool reverseArrangement = false;

    /// 0: children in a row (horizontal); 1: in a column (vertical).
    virtual int mainAxis() const = 0;

    /// What the children need along an axis, padding included.
    virtual LayoutSizes CalculateSizes(int axis) const;
    /// Places the children now.
    virtual void SetLayout();

protected:
    /// The active children that take part, in sibling order (reversed when asked).
    std::vector<RectTransform*> layoutChildren(bool reverse) const;
    /// Anchors a child at the group's top left and puts it `pos` units in along the axis, with
    /// `size` along it (or its own size when `setSize` is false).
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size, bool setSize);
    /// Start of a block of `required` units (padding excluded) along an axis, by the alignment.
    float StartOffset(int axis, float required) const;

private:
    void setAlongAxis(int axis);
};

}  // namespace engine
