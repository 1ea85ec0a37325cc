#pragma once
// Sizes its rectangle to an aspect ratio (width / height):
// - WidthControlsHeight: height = width / aspectRatio; HeightControlsWidth: width = height ×
//   aspectRatio (the other axis and the anchors are kept);
// - FitInParent: the largest rectangle of that ratio inside the parent, centred;
//   EnvelopeParent: the smallest one covering the parent, centred (both set the anchors to
//   the whole parent and the position to 0).
// Applied when enabled, when a setting changes, and in every layout pass of the canvas.

#include "platform/core/Component.h"

namespace engine {

class AspectRatioFitter : public Component {
public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

    AspectMode aspectMode() const { return mode_; }
    void setAspectMode(AspectMode m);
    float aspectRatio() const { return aspectRatio_; }
    /// Values <= 0 are ignored (the previous ratio stays).
    void setAspectRatio(float r);

    /// Applies the ratio now.
    void UpdateRect();

    void OnEnable() override;

private:
    AspectMode mode_ = AspectMode::None;
    float aspectRatio_ = 1;
};

}  // namespace engine
