#pragma once
// Sizes its own rectangle to the minimum or preferred layout size of its content (a layout
// group or LayoutElement on the same object, or a sprite), per axis, keeping the anchors.
// Runs in the canvas's layout pass, before the layout groups below it.

#include "platform/core/Component.h"

namespace engine {

class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    /// Applies the fit now.
    void SetLayout();
};

}  // namespace engine
