#pragma once
// A scroll view: a content rectangle that moves inside a viewport rectangle.
//
// Normalised positions (per axis): 0 when the content's left/bottom edge is at the viewport's
// left/bottom edge, 1 when its right/top edge is at the viewport's right/top edge; so vertical
// 1 is the top and horizontal 0 the left. When the content is not larger than the viewport on
// an axis, the position reads 0 (1 when the content sits above/right of the viewport start).
// Setting a position moves the content's anchored position (content is a child of the
// viewport) and stops the movement on that axis.
//
// Movement: dragging moves the content with the pointer (from where the press began) (rubber-banded past the
// edges when Elastic). After a drag, every LateUpdate (unscaled time) applies inertia (velocity decays by
// decelerationRate per second, stops below 1 unit/s), springs an Elastic content back into range
// (smooth-damped over `elasticity` seconds), and keeps a Clamped content in range.
//
// onValueChanged(normalizedPosition) is raised in LateUpdate, once, when the content or the
// viewport moved or changed size since the last report (by code, a drag or the movement); never
// from inside a setter, so a listener may set positions and sizes without re-entering itself.

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Rect.h"
#include "platform/ui/PointerEvents.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    RectTransform* content() const;
    void setContent(RectTransform* r);
    /// The viewport rectangle (this object's own rectangle when none is set).
    RectTransform* viewport() const;
    void setViewport(RectTransform* r);
    bool horizontal() const { return horizontal_; }
    void setHorizontal(bool on) { horizontal_ = on; }
    bool vertical() const { return vertical_; }
    void setVertical(bool on) { vertical_ = on; }
    MovementType movementType() const { return movementType_; }
    void setMovementType(MovementType t) { movementType_ = t; }
    float elasticity() const { return elasticity_; }
    void setElasticity(float s) { elasticity_ = s; }
    bool inertia() const { return inertia_; }
    void setInertia(bool on) { inertia_ = on; }
    float decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(float r) { decelerationRate_ = r; }

    /// Layout units the content moves per wheel step.
    float scrollSensitivity() const { return scrollSensitivity_; }
    void setScrollSensitivity(float s) { scrollSensitivity_ = s; }

    Vector2 velocity() const { return velocity_; }
    void setVelocity(const Vector2& v) { velocity_ = v; }
    /// Velocity to zero; a drag in progress ends.
    void StopMovement();

    Vector2 normalizedPosition() const;
    void setNormalizedPosition(const Vector2& p);
    float horizontalNormalizedPosition() const;
    void setHorizontalNormalizedPosition(float v) { setNormalized(v, 0); }
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float v) { setNormalized(v, 1); }

    Event<Vector2>& onValueChanged() { return onValueChanged_; }
    bool dragging() const { return dragging_; }

    /// Bounds of the viewport and of the content, both in the viewport's local space.
    Rect viewBounds() const;
    Rect contentBounds() const;

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    /// The wheel moves the content (up shows what lies above), kept in range unless Unrestricted.
    void OnScroll(const PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Bounds {
        Vector2 min{0, 0}, max{0, 0};
        Vector2 size() const { return max - min; }
    };
    Bounds viewB() const;
    Bounds contentB() const;
    Vector2 calculateOffset(const Vector2& delta) const;
    void setContentAnchoredPosition(Vector2 p);
    void setNormalized(float v, int axis);
    float normalized(int axis) const;
    bool changedSinceReport() const;
    void report();

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float scrollSensitivity_ = 40.0f;

    Vector2 velocity_{0, 0};
    bool dragging_ = false;
    Vector2 pointerStartLocal_{0, 0};
    Vector2 contentStartPosition_{0, 0};
    Vector2 prevPosition_{0, 0};  // content anchored position last frame (drag velocity)

    // Last reported state.
    Vector2 reportedPosition_{0, 0};
    Rect reportedView_, reportedContent_;
    bool reportedOnce_ = false;
    Event<Vector2> onValueChanged_;
};

}  // namespace engine
