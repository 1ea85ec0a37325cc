/*
 * Moves the content by rewriting its anchored position and measures everything in the viewport's
 * local space. The drag and wheel handlers and LateUpdate each propose a position, ask
 * calculateOffset how far it falls out of range, and write it through setContentAnchoredPosition,
 * which holds back the switched-off axes. Bounds are recomputed from the current layout on each
 * call, so a resized content or viewport is picked up without notification. While a drag runs,
 * LateUpdate only samples velocity; once it ends, that velocity feeds the inertia or the spring.
 * Reporting comes last in LateUpdate, so one event covers the whole frame's changes.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UI.h"

namespace engine {

namespace {
// Slack, in viewport units, for the edge and size comparisons, so that float rounding does not
// count as being out of range.
constexpr float kEpsilon = 0.001f;

// Critically damped spring toward `target` (the usual game-engine smooth damp).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps the division below finite when elasticity is set to 0; the spring then lands
    // almost at once.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Polynomial approximation of exp(-x). It falls towards 0 for a large x, so a long frame
    // brings the value close to the target instead of making the spring unstable.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Do not overshoot.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0.0f;
    }
    return out;
}

// Turns the distance pulled past an edge into the distance shown. The result keeps the sign and
// grows ever more slowly, staying below viewSize: a pull of 100 in a view of 200 gives (1 - 1 /
// 1.275) * 200, about 43.
float rubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}
}  // namespace

RectTransform* ScrollRect::content() const {
    return content_.get();
}
void ScrollRect::setContent(RectTransform* r) {
    content_ = r;
}
RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = viewport_.get()) return v;
    return UI::RectOf(gameObject());
}
void ScrollRect::setViewport(RectTransform* r) {
    viewport_ = r;
}

ScrollRect::Bounds ScrollRect::viewB() const {
    const Rect r = viewport()->rect();
    return {Vector2(r.xMin(), r.yMin()), Vector2(r.xMax(), r.yMax())};
}

ScrollRect::Bounds ScrollRect::contentB() const {
    RectTransform* c = content_.get();
    if (!c) return {};
    RectTransform* v = viewport();
    // Content corners taken into the viewport's local space.
    const Matrix4x4 toView = glm::inverse(v->localToScreenMatrix()) * c->localToScreenMatrix();
    // Starts inverted so that the first corner replaces both limits. A rotated content yields the
    // axis-aligned box around its four corners.
    Bounds b{Vector2(INFINITY), Vector2(-INFINITY)};
    for (const Vector3& corner : c->GetLocalCorners()) {
        const Vector2 p(toView * Vector4(corner, 1.0f));
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    // A content smaller than the view is treated as filling it, grown around its pivot, so it
    // neither scrolls nor reads as out of range.
    const Bounds view = viewB();
    const Vector2 excess = view.size() - b.size();
    const Vector2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        if (excess[a] > 0) {
            // With a view of 200, a content of 120 and pivot 0.5, the excess of 80 adds 40 on each
            // side; with pivot 1 all of it goes to the min side.
            b.min[a] -= excess[a] * pivot[a];
            b.max[a] += excess[a] * (1 - pivot[a]);
        }
    }
    return b;
}

Rect ScrollRect::viewBounds() const {
    const Bounds b = viewB();
    return Rect(b.min.x, b.min.y, b.size().x, b.size().y);
}

Rect ScrollRect::contentBounds() const {
    const Bounds b = contentB();
    return Rect(b.min.x, b.min.y, b.size().x, b.size().y);
}

float ScrollRect::normalized(int axis) const {
    if (!content_.get()) return 0;
    const Bounds view = viewB();
    const Bounds cont = contentB();
    const float hidden = cont.size()[axis] - view.size()[axis];
    // Content that just fills the view has no hidden length, and the division below would blow up
    // on it.
    if (hidden <= kEpsilon) return view.min[axis] > cont.min[axis] + kEpsilon ? 1.0f : 0.0f;
    return (view.min[axis] - cont.min[axis]) / hidden;
}

float ScrollRect::horizontalNormalizedPosition() const {
    return normalized(0);
}
float ScrollRect::verticalNormalizedPosition() const {
    return normalized(1);
}
Vector2 ScrollRect::normalizedPosition() const {
    return Vector2(normalized(0), normalized(1));
}

void ScrollRect::setNormalizedPosition(const Vector2& p) {
    setNormalized(p.x, 0);
    setNormalized(p.y, 1);
}

void ScrollRect::setNormalized(float value, int axis) {
    RectTransform* c = content_.get();
    if (c) {
        const Bounds view = viewB();
        const Bounds cont = contentB();
        const float hidden = cont.size()[axis] - view.size()[axis];
        // Inverse of normalized(). With the view at -100..100 and content at -250..250, 300 units
        // are hidden and the position reads 0.5; a value of 1 asks for a min edge of -400, a move
        // of -150. Values outside 0..1 are not clamped here.
        const float targetMin = view.min[axis] - value * hidden;
        const float deltaInView = targetMin - cont.min[axis];
        if (std::fabs(deltaInView) > 0.01f) {
            // The move is measured in the viewport's space; the content's anchored position
            // lives in its parent's space.
            Vector3 d(0, 0, 0);
            d[axis] = deltaInView;
            const Matrix4x4 viewToScreen = viewport()->localToScreenMatrix();
            // The w of 0 leaves translation out, because d is a displacement and not a point; only
            // scale and rotation apply.
            Vector3 inParent = Vector3(viewToScreen * Vector4(d, 0.0f));
            if (RectTransform* parent = c->parentRectTransform())
                inParent = Vector3(glm::inverse(parent->localToScreenMatrix()) * Vector4(inParent, 0.0f));
            c->setAnchoredPosition(c->anchoredPosition() + Vector2(inParent));
            velocity_[axis] = 0;
        }
    }
}

void ScrollRect::StopMovement() {
    velocity_ = Vector2(0, 0);
    // Later OnDrag calls are ignored until a new OnBeginDrag, even if the pointer is still down.
    dragging_ = false;
}

// Returns the correction to add after the content has moved by delta, or zero if it is then in
// range. With the view at 0..200 and content landing at 10..510, x gives -10. Since contentB is
// never smaller than the view, at most one edge per axis can show a gap.
Vector2 ScrollRect::calculateOffset(const Vector2& delta) const {
    Vector2 offset(0, 0);
    if (movementType_ == MovementType::Unrestricted || !content_.get()) return offset;
    const Bounds view = viewB();
    Bounds cont = contentB();
    if (horizontal_) {
        cont.min.x += delta.x;
        cont.max.x += delta.x;
        const float minOffset = view.min.x - cont.min.x;
        const float maxOffset = view.max.x - cont.max.x;
        if (minOffset < -kEpsilon)
            offset.x = minOffset;
        else if (maxOffset > kEpsilon)
            offset.x = maxOffset;
    }
    if (vertical_) {
        cont.min.y += delta.y;
        cont.max.y += delta.y;
        const float maxOffset = view.max.y - cont.max.y;
        const float minOffset = view.min.y - cont.min.y;
        if (maxOffset > kEpsilon)
            offset.y = maxOffset;
        else if (minOffset < -kEpsilon)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::setContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content_.get();
    if (!c) return;
    const Vector2 cur = c->anchoredPosition();
    if (!horizontal_) p.x = cur.x;
    if (!vertical_) p.y = cur.y;
    // Skipping an equal position avoids a needless layout write.
    if (p != cur) c->setAnchoredPosition(p);
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    if (!isActiveAndEnabled() || !content_.get()) return;
    pointerStartLocal_ = viewport()->ScreenToLocalPoint(e.pressPosition);
    contentStartPosition_ = content_->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    if (!dragging_ || !isActiveAndEnabled() || !content_.get()) return;
    const Vector2 local = viewport()->ScreenToLocalPoint(e.position);
    // True only for NaN, which must not reach the anchored position.
    if (local.x != local.x) return;
    // Computed from the start of the drag rather than accumulated per event, so the rubber-band
    // depends only on the total pull and does not compound.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    const Vector2 offset = calculateOffset(position - content_->anchoredPosition());
    // First brings the position fully into range; Elastic then gives back the damped part of the
    // overshoot. A pull 100 past the edge of a 200 view ends about 43 past it.
    position += offset;
    if (movementType_ == MovementType::Elastic) {
        const Bounds view = viewB();
        if (offset.x != 0) position.x -= rubberDelta(offset.x, view.size().x);
        if (offset.y != 0) position.y -= rubberDelta(offset.y, view.size().y);
    }
    setContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnScroll(const PointerEventData& e) {
    RectTransform* c = content_.get();
    if (!isActiveAndEnabled() || !c) return;
    Vector2 delta = e.scrollDelta;
    // A view that scrolls on one axis only takes the wheel on that axis.
    if (vertical_ && !horizontal_)
        delta = Vector2(0, std::fabs(delta.y) > std::fabs(delta.x) ? delta.y : delta.x);
    if (horizontal_ && !vertical_)
        delta = Vector2(std::fabs(delta.x) > std::fabs(delta.y) ? delta.x : delta.y, 0);
    // Wheel up shows what lies above: the content moves down.
    Vector2 position = c->anchoredPosition() + Vector2(delta.x, -delta.y) * scrollSensitivity_;
    if (movementType_ != MovementType::Unrestricted)
        position += calculateOffset(position - c->anchoredPosition());
    // Leftover inertia would otherwise carry on from the wheel's new position.
    velocity_ = Vector2(0, 0);
    setContentAnchoredPosition(position);
}

void ScrollRect::OnEnable() {
    // Gives the first velocity sample after enabling a current position to start from.
    if (RectTransform* c = content_.get()) prevPosition_ = c->anchoredPosition();
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = Vector2(0, 0);
}

bool ScrollRect::changedSinceReport() const {
    RectTransform* c = content_.get();
    if (!c) return false;
    if (!reportedOnce_) return true;
    return c->anchoredPosition() != reportedPosition_ || viewBounds() != reportedView_ ||
           contentBounds() != reportedContent_;
}

void ScrollRect::report() {
    RectTransform* c = content_.get();
    if (!c) return;
    // The snapshot is stored before the listeners run, so a change they make differs from it and
    // is reported in the next LateUpdate.
    reportedPosition_ = c->anchoredPosition();
    reportedView_ = viewBounds();
    reportedContent_ = contentBounds();
    reportedOnce_ = true;
    onValueChanged_.Invoke(normalizedPosition());
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content_.get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime();
    const Vector2 offset = calculateOffset(Vector2(0, 0));
    // A non-zero offset is enough to enter, so content left out of range is pulled back even with
    // no velocity.
    if (!dragging_ && dt > 0 && (offset != Vector2(0, 0) || velocity_ != Vector2(0, 0))) {
        Vector2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType_ == MovementType::Elastic && offset[axis] != 0) {
                float speed = velocity_[axis];
                position[axis] =
                    smoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity_, dt);
                if (std::fabs(speed) < 1) speed = 0;
                velocity_[axis] = speed;
            } else if (inertia_) {
                // Raising the rate to dt makes the decay independent of frame rate. At 0.135 and
                // dt 1/60 the factor is about 0.967, so 600 units/s becomes about 580 and moves
                // the content about 9.7 units.
                velocity_[axis] *= std::pow(decelerationRate_, dt);
                if (std::fabs(velocity_[axis]) < 1) velocity_[axis] = 0;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        if (movementType_ == MovementType::Clamped)
            position += calculateOffset(position - c->anchoredPosition());
        setContentAnchoredPosition(position);
    }
    if (dragging_ && inertia_ && dt > 0) {
        const Vector2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
        // Blends towards the newest sample so one uneven frame does not decide the release speed:
        // dt 0.02 takes 20 percent of it, and from 0.1 on it replaces the old value.
        velocity_ = velocity_ + (newVelocity - velocity_) * std::min(1.0f, dt * 10);
    }
    // Must follow both the movement and the velocity sample, which needs the previous frame's
    // position.
    prevPosition_ = c->anchoredPosition();
    if (changedSinceReport()) report();
}

}  // namespace engine
