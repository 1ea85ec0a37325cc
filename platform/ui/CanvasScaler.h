#pragma once
// Sets the scale factor of the root canvas on the same object.
// - ConstantPixelSize: the factor is scaleFactor.
// - ScaleWithScreenSize: the factor fits referenceResolution to the screen. In
//   MatchWidthOrHeight it is 2^lerp(log2(w / refW), log2(h / refH), matchWidthOrHeight), so 0
//   follows the width and 1 the height; Expand takes the smaller ratio, Shrink the larger.
// - ConstantPhysicalSize: the factor is screen dpi / 96 (1 when the dpi is unknown).
// The canvas reads the factor whenever it lays out, so a change of mode or screen size takes
// effect at the next layout query.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode() const { return mode_; }
    void setUiScaleMode(ScaleMode m) { mode_ = m; }
    float scaleFactor() const { return scaleFactor_; }
    void setScaleFactor(float f) { scaleFactor_ = f; }
    Vector2 referenceResolution() const { return referenceResolution_; }
    void setReferenceResolution(const Vector2& r) { referenceResolution_ = r; }
    ScreenMatchMode screenMatchMode() const { return matchMode_; }
    void setScreenMatchMode(ScreenMatchMode m) { matchMode_ = m; }
    float matchWidthOrHeight() const { return match_; }
    /// Clamped to [0, 1].
    void setMatchWidthOrHeight(float m) { match_ = math::Clamp01(m); }
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void setReferencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }

    /// The factor for a screen of this size in pixels (positive; 1 for a degenerate setting).
    float ComputeScaleFactor(float screenWidth, float screenHeight) const;
    /// The factor for the current screen.
    float ComputeScaleFactor() const;

private:
    ScaleMode mode_ = ScaleMode::ConstantPixelSize;
    float scaleFactor_ = 1;
    Vector2 referenceResolution_{800, 600};
    ScreenMatchMode matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    float match_ = 0;
    float referencePixelsPerUnit_ = 100;
};

}  // namespace engine
