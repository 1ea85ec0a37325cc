/*
 * Keeps a value within a range and shows it through the anchors of a fill and a handle rectangle.
 * Pointer input becomes a fraction of the track, then a value that set() clamps, stores, draws and
 * announces.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"

namespace engine {

namespace {
int axisOf(Slider::Direction d) {
    return (d == Slider::Direction::LeftToRight || d == Slider::Direction::RightToLeft) ? 0 : 1;
}
bool reversed(Slider::Direction d) {
    return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom;
}
}  // namespace

void Slider::setMinValue(float v) {
    if (min_ == v) return;
    min_ = v;
    set(value_, true);
    // Needed even when set() returns early: value 5 in 0..10 stays 5 when the minimum becomes 4,
    // but its fraction drops from 0.5 to about 0.17.
    updateVisuals();
}

void Slider::setMaxValue(float v) {
    if (max_ == v) return;
    max_ = v;
    set(value_, true);
    updateVisuals();
}

void Slider::setWholeNumbers(bool on) {
    if (wholeNumbers_ == on) return;
    wholeNumbers_ = on;
    set(value_, true);
    updateVisuals();
}

void Slider::setDirection(Direction d) {
    direction_ = d;
    updateVisuals();
}

float Slider::clampValue(float v) const {
    float c = v < min_ ? min_ : (v > max_ ? max_ : v);
    if (min_ > max_) c = min_;  // an inverted range pins the value to the minimum
    if (wholeNumbers_) c = std::round(c);
    return c;
}

void Slider::set(float v, bool notify) {
    const float c = clampValue(v);
    // An unchanged value raises no event, so a listener that writes the same value back does not
    // loop.
    if (c == value_) return;
    value_ = c;
    updateVisuals();
    if (notify) onValueChanged_.Invoke(value_);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (max_ == min_) return 0;
    const float n = (value_ - min_) / (max_ - min_);
    return n < 0 ? 0 : (n > 1 ? 1 : n);
}

void Slider::setNormalizedValue(float n) {
    setValue(min_ + (max_ - min_) * (n < 0 ? 0 : (n > 1 ? 1 : n)));
}

RectTransform* Slider::fillRect() const {
    return fillRect_.get();
}
void Slider::setFillRect(RectTransform* r) {
    fillRect_ = r;
    updateVisuals();
}
RectTransform* Slider::handleRect() const {
    return handleRect_.get();
}
void Slider::setHandleRect(RectTransform* r) {
    handleRect_ = r;
    updateVisuals();
}

void Slider::updateVisuals() {
    const int axis = axisOf(direction_);
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect_.get()) {
        Vector2 amin(0, 0), amax(1, 1);
        auto* image = fill->GetComponent<Image>();
        if (image && image->type() == Image::Type::Filled) {
            // A Filled image is cut by its fill amount, so its rectangle keeps the full span.
            image->setFillAmount(n);
        } else if (reversed(direction_)) {
            amin[axis] = 1 - n;
        } else {
            amax[axis] = n;
        }
        fill->setAnchors(amin, amax);
    }
    if (RectTransform* handle = handleRect_.get()) {
        Vector2 amin(0, 0), amax(1, 1);
        const float at = reversed(direction_) ? 1 - n : n;
        // Equal anchors pin the handle to one point along the axis while it spans the other. At
        // 0.25 reversed, the handle sits at 0.75 and the fill covers 0.75..1.
        amin[axis] = at;
        amax[axis] = at;
        handle->setAnchors(amin, amax);
    }
}

void Slider::SetValueFromScreenPoint(const Vector2& p) {
    // Only pointer input is gated here; set() itself does not check.
    if (!IsInteractable()) return;
    RectTransform* area = nullptr;
    // The handle's parent comes first because the handle's anchors are fractions of it, which puts
    // the handle under the pointer.
    if (RectTransform* h = handleRect_.get()) area = h->parentRectTransform();
    if (!area)
        if (RectTransform* f = fillRect_.get()) area = f->parentRectTransform();
    if (!area) area = UI::RectOf(gameObject());
    const Vector2 local = area->ScreenToLocalPoint(p);
    if (local.x != local.x) return;
    const Rect r = area->rect();
    const int axis = axisOf(direction_);
    const float lo = axis == 0 ? r.xMin() : r.yMin();
    const float len = axis == 0 ? r.width : r.height;
    if (len <= 0) return;
    float n = (local[axis] - lo) / len;
    n = n < 0 ? 0 : (n > 1 ? 1 : n);
    // Mirrors the fraction to match updateVisuals: local 50 in -100..100 gives 0.75, stored as
    // 0.25 when reversed and drawn at 0.75 again.
    setNormalizedValue(reversed(direction_) ? 1 - n : n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    SetValueFromScreenPoint(e.position);
}
void Slider::OnDrag(const PointerEventData& e) {
    SetValueFromScreenPoint(e.position);
}
void Slider::OnEnable() {
    updateVisuals();
}

}  // namespace engine
