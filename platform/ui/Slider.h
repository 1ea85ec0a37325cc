#pragma once
// A value between minValue and maxValue (whole numbers when asked), shown by a fill rectangle
// and a handle. Setting value clamps (and rounds) it; a change raises onValueChanged(value).
// Changing the range re-clamps the value the same way (raising the event when it moves).
//
// Placement along `direction` at normalised value n (reversed directions use 1 - n):
// the fill rectangle gets anchorMin 0 and anchorMax n on the axis (an Image of type Filled on
// it gets fillAmount n and full anchors instead); the handle gets both anchors at n. Pressing or
// dragging on the slider sets the value from the pointer, along the handle's (else the fill's)
// parent rectangle.

#include "platform/core/Event.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace engine {

class RectTransform;

class Slider : public Selectable, public IPointerDownHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue() const { return min_; }
    void setMinValue(float v);
    float maxValue() const { return max_; }
    void setMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void setWholeNumbers(bool on);
    float value() const { return value_; }
    void setValue(float v) { set(v, true); }
    void SetValueWithoutNotify(float v) { set(v, false); }
    /// (value - min) / (max - min), 0 when the range is empty.
    float normalizedValue() const;
    void setNormalizedValue(float n);
    Direction direction() const { return direction_; }
    void setDirection(Direction d);
    Event<float>& onValueChanged() { return onValueChanged_; }

    RectTransform* fillRect() const;
    void setFillRect(RectTransform* r);
    RectTransform* handleRect() const;
    void setHandleRect(RectTransform* r);

    /// Sets the value from a screen point (as a press or drag does), when interactable.
    void SetValueFromScreenPoint(const Vector2& screenPoint);

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEnable() override;

private:
    float clampValue(float v) const;
    void set(float v, bool notify);
    void updateVisuals();

    float min_ = 0;
    float max_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
    Direction direction_ = Direction::LeftToRight;
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
    Event<float> onValueChanged_;
};

}  // namespace engine
