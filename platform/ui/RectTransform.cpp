/*
 * Derives an element's rectangle from anchors, pivot, sizeDelta and anchored position within the
 * parent's rectangle, and writes the resulting position to the Transform. The link runs both ways:
 * lastWrittenLocal_ holds the last position written, so a differing one is a direct move, which
 * absorbTransformMove turns back into an anchored position. Layout setters change the fields and
 * call changed, which syncs this element and the RectTransforms below it. An element carrying a
 * root canvas takes size, scale and position from the canvas instead. Screen queries go through
 * localToScreenMatrix, which works from the layout fields.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

namespace engine {

namespace {
// Serves as the parent rectangle of an element that has no parent: 800x600 gives x from -400 to
// 400 and y from -300 to 300.
Rect screenRectCentred() {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    return Rect(-w * 0.5f, -h * 0.5f, w, h);
}
Matrix4x4 trs(const Vector3& p, const Quaternion& q, const Vector3& s) {
    Matrix4x4 m = glm::translate(Matrix4x4(1.0f), p);
    m = m * glm::mat4_cast(q);
    return glm::scale(m, s);
}
}  // namespace

void RectTransform::Awake() {
    SyncTransform();
}

void RectTransform::setAnchorMin(const Vector2& v) {
    setAnchors(v, anchorMax_);
}
void RectTransform::setAnchorMax(const Vector2& v) {
    setAnchors(anchorMin_, v);
}
void RectTransform::setAnchors(const Vector2& min, const Vector2& max) {
    // A direct move still pending must be converted with the old anchors; after the assignment it
    // would be measured from a different reference point.
    absorbTransformMove();
    if (min == anchorMin_ && max == anchorMax_) return;
    anchorMin_ = min;
    anchorMax_ = max;
    changed();
}
void RectTransform::setPivot(const Vector2& v) {
    absorbTransformMove();
    if (v == pivot_) return;
    pivot_ = v;
    changed();
}

Vector2 RectTransform::anchoredPosition() const {
    absorbTransformMove();
    return Vector2(anchoredPosition_);
}
void RectTransform::setAnchoredPosition(const Vector2& v) {
    absorbTransformMove();
    if (v == Vector2(anchoredPosition_)) return;
    anchoredPosition_.x = v.x;
    anchoredPosition_.y = v.y;
    changed();
}
Vector3 RectTransform::anchoredPosition3D() const {
    absorbTransformMove();
    return anchoredPosition_;
}
void RectTransform::setAnchoredPosition3D(const Vector3& v) {
    absorbTransformMove();
    if (v == anchoredPosition_) return;
    anchoredPosition_ = v;
    changed();
}
void RectTransform::setSizeDelta(const Vector2& v) {
    absorbTransformMove();
    if (v == sizeDelta_) return;
    sizeDelta_ = v;
    changed();
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - sizeDelta_ * pivot_;
}
// Moves the lower left corner and leaves offsetMax as it was. With pivot 0.5, position 0 and
// sizeDelta 100, changing -50 to -30 gives sizeDelta 80 and position 10, so the far edge stays at
// 50. offsetMin() absorbs a pending move first, so the fields read afterwards are current.
void RectTransform::setOffsetMin(const Vector2& v) {
    const Vector2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    const Vector2 ap = Vector2(anchoredPosition_) + offset * (Vector2(1, 1) - pivot_);
    anchoredPosition_.x = ap.x;
    anchoredPosition_.y = ap.y;
    changed();
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + sizeDelta_ * (Vector2(1, 1) - pivot_);
}
// Mirror case of setOffsetMin: shifting the position by offset * pivot keeps offsetMin fixed.
void RectTransform::setOffsetMax(const Vector2& v) {
    const Vector2 offset = v - offsetMax();
    sizeDelta_ += offset;
    const Vector2 ap = Vector2(anchoredPosition_) + offset * pivot_;
    anchoredPosition_.x = ap.x;
    anchoredPosition_.y = ap.y;
    changed();
}

Vector3 RectTransform::localScale() const {
    return transform()->localScale();
}
void RectTransform::setLocalScale(const Vector3& s) {
    transform()->setLocalScale(s);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    absorbTransformMove();
    const int a = static_cast<int>(axis);
    const Rect p = parentRect();
    const float parentSize = a == 0 ? p.width : p.height;
    // In a parent 400 wide with anchors 0 and 1, size 300 needs sizeDelta -100. A later resize of
    // the parent changes the size again.
    sizeDelta_[a] = size - parentSize * (anchorMax_[a] - anchorMin_[a]);
    changed();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    absorbTransformMove();
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float anchor = end ? 1.0f : 0.0f;
    anchorMin_[axis] = anchor;
    anchorMax_[axis] = anchor;
    sizeDelta_[axis] = size;
    const float p = pivot_[axis];
    // Inset 10 and size 100 with pivot 0.5 give -60 from the right edge and 60 from the left.
    anchoredPosition_[axis] = end ? -inset - size * (1 - p) : inset + size * p;
    changed();
}

void RectTransform::Stretch() {
    anchorMin_ = Vector2(0, 0);
    anchorMax_ = Vector2(1, 1);
    sizeDelta_ = Vector2(0, 0);
    anchoredPosition_ = Vector3(0, 0, 0);
    transform()->setLocalScale(Vector3(1, 1, 1));
    changed();
}

// Caches the nearest RectTransform above, the canvas, and the root canvas on this object if there
// is one. They are looked up again only after hierarchyEpoch changes, so a change that leaves the
// epoch alone goes unnoticed.
void RectTransform::refreshLinks() const {
    const uint64_t epoch = Transform::hierarchyEpoch() + 1;  // 0 marks "never looked up"
    if (linksEpoch_ == epoch) return;
    parentRect_ = nullptr;
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) {
            parentRect_ = rt;
            break;
        }
    canvas_ = gameObject()->GetComponentInParent<Canvas>();
    const Canvas* own = gameObject()->GetComponent<Canvas>();
    driving_ = own && own->isRootCanvas() ? own : nullptr;
    linksEpoch_ = epoch;
}

RectTransform* RectTransform::parentRectTransform() const {
    refreshLinks();
    return parentRect_;
}

Canvas* RectTransform::canvas() const {
    refreshLinks();
    return canvas_;
}

const Canvas* RectTransform::drivingCanvas() const {
    refreshLinks();
    return driving_;
}

Rect RectTransform::parentRect() const {
    if (const RectTransform* p = parentRectTransform()) return p->rect();
    return screenRectCentred();
}

Rect RectTransform::rect() const {
    if (const Canvas* c = drivingCanvas()) {
        const Vector2 s = c->rootSize();
        return Rect(-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y);
    }
    return rectIn(parentRect());
}

// Same result as rect() for a parent rectangle already known, which spares the top-down walk a
// climb through the ancestors at each level.
Rect RectTransform::rectIn(const Rect& p) const {
    if (const Canvas* c = drivingCanvas()) {
        const Vector2 s = c->rootSize();
        return Rect(-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y);
    }
    // Anchors 0.25 and 0.75 in a parent 400 wide span 200; sizeDelta 20 makes that 220. The origin
    // is the pivot, so pivot 0.5 gives x from -110 to 110.
    const Vector2 size = (anchorMax_ - anchorMin_) * Vector2(p.width, p.height) + sizeDelta_;
    return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

Vector2 RectTransform::anchorReference(const Rect& p) const {
    const Vector2 pmin(p.x, p.y), psize(p.width, p.height);
    const Vector2 amin = pmin + anchorMin_ * psize;
    const Vector2 amax = pmin + anchorMax_ * psize;
    // The point from which anchoredPosition is measured: in a parent running from -200 to 200 with
    // anchors 0 and 1, pivot 0.25 gives -100. When the anchors coincide the pivot has no effect.
    return amin + (amax - amin) * pivot_;
}

void RectTransform::absorbTransformMove() const {
    const Vector3 local = transform()->localPosition();
    if (local == lastWrittenLocal_) return;
    if (drivingCanvas()) return;  // the canvas owns this position
    absorbTransformMoveIn(parentRect());
}

void RectTransform::absorbTransformMoveIn(const Rect& parent) const {
    const Vector3 local = transform()->localPosition();
    if (local == lastWrittenLocal_) return;
    if (drivingCanvas()) return;
    const Vector2 ref = anchorReference(parent);
    anchoredPosition_ = Vector3(local.x - ref.x, local.y - ref.y, local.z);
    // Marks the move as taken over, so it is not absorbed a second time.
    lastWrittenLocal_ = local;
}

void RectTransform::SyncTransform() const {
    // Ancestors first, top-down, so the whole Transform chain above agrees with the layout
    // (the screen size or the scale factor may have changed since the last layout pass).
    std::vector<const RectTransform*> chain;
    for (const RectTransform* p = parentRectTransform(); p; p = p->parentRectTransform()) chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->syncSelf();
    syncSelf();
}

void RectTransform::syncSelf() const {
    if (drivingCanvas())
        syncSelfIn(Rect());  // the canvas gives the rectangle: no parent needed
    else
        syncSelfIn(parentRect());
}

void RectTransform::syncSelfIn(const Rect& parent) const {
    Transform* t = transform();
    if (const Canvas* c = drivingCanvas()) {
        const float sf = c->scaleFactor();
        const Vector2 s = c->rootSize() * sf;
        // The pivot of the root rectangle sits at the same fraction of the screen.
        // An overlay ignores the objects above it: its pivot is at this pixel whatever they are.
        if (t->localScale() != Vector3(sf, sf, 1)) t->setLocalScale(Vector3(sf, sf, 1));
        // Root size 800x600 with scale factor 2 and pivot 0.5 puts the pivot at pixel (800, 600).
        const Vector3 at(pivot_.x * s.x, pivot_.y * s.y, 0);
        if (t->position() != at) t->setPosition(at);
        // Read back, since setPosition sets the world position and a parent may make the local one
        // differ.
        lastWrittenLocal_ = t->localPosition();
        return;
    }
    // Has to come before p is computed, or a direct move would be overwritten from the old
    // anchored position.
    absorbTransformMoveIn(parent);
    const Vector2 ref = anchorReference(parent);
    const Vector3 p(ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, anchoredPosition_.z);
    if (t->localPosition() != p) t->setLocalPosition(p);
    // Without this the next absorb would mistake the layout's own write for a direct move.
    lastWrittenLocal_ = p;
}

void RectTransform::SyncTree() const {
    SyncTransform();
    syncChildrenIn(rect());
}

void RectTransform::syncChildrenIn(const Rect& mine) const {
    for (Transform* child : transform()->children()) {
        GameObject* go = child->gameObject();
        if (auto* rt = go->GetComponent<RectTransform>()) {
            rt->syncSelfIn(mine);
            rt->syncChildrenIn(rt->rectIn(mine));
        } else {
            // Plain objects in between: their RectTransform descendants still follow.
            for (auto* sub : go->GetComponentsInChildren<RectTransform>(true)) {
                // The search also returns elements nested below other RectTransforms; those are
                // reached by recursion from their own parent and need its rectangle, not this one.
                if (sub->parentRectTransform() == this) {
                    sub->syncSelfIn(mine);
                    sub->syncChildrenIn(sub->rectIn(mine));
                }
            }
        }
    }
}

void RectTransform::changed() {
    if (!gameObject()) return;
    SyncTree();
}

// Multiplies the matrices of the RectTransform ancestors by recursion, ending at a root canvas or
// at the topmost element. Plain objects in between are skipped, so their own offset, rotation and
// scale do not count.
Matrix4x4 RectTransform::localToScreenMatrix() const {
    const Transform* t = transform();
    if (const Canvas* c = drivingCanvas()) {
        const float sf = c->scaleFactor();
        const Vector2 s = c->rootSize() * sf;
        return trs(Vector3(pivot_.x * s.x, pivot_.y * s.y, 0), Quaternion(1, 0, 0, 0), Vector3(sf, sf, 1));
    }
    absorbTransformMove();
    const RectTransform* p = parentRectTransform();
    Matrix4x4 parentM;
    Rect pr;
    if (p) {
        parentM = p->localToScreenMatrix();
        pr = p->rect();
    } else {
        pr = screenRectCentred();
        // Shifts the centred screen rectangle so that its lower left corner becomes pixel (0, 0).
        parentM = glm::translate(Matrix4x4(1.0f), Vector3(-pr.x, -pr.y, 0));
    }
    const Vector2 ref = anchorReference(pr);
    const Vector3 local(ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, anchoredPosition_.z);
    return parentM * trs(local, t->localRotation(), t->localScale());
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    // Order: lower left, upper left, upper right, lower right; GetWorldCorners keeps it.
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    const Matrix4x4 m = localToScreenMatrix();
    std::array<Vector3, 4> c = GetLocalCorners();
    for (auto& v : c) v = Vector3(m * Vector4(v, 1.0f));
    return c;
}

// Axis-aligned bounds of the four corners, in screen pixels. A rotated element reports more than
// its own area: a 100x100 square turned 45 degrees gives about 141x141.
Rect RectTransform::worldRect() const {
    const auto c = GetWorldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& v : c) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Vector2 RectTransform::ScreenToLocalPoint(const Vector2& sp) const {
    const Matrix4x4 m = localToScreenMatrix();
    // Solve in the plane z = 0 of the local space (the interface is flat, seen head-on).
    const glm::mat2 a{Vector2(m[0]), Vector2(m[1])};
    const Vector2 o(m[3]);
    const float det = glm::determinant(a);
    // A zero scale on x or y leaves no inverse; callers have to test for NaN before using the
    // result.
    if (det == 0.0f) return Vector2(std::numeric_limits<float>::quiet_NaN());
    return glm::inverse(a) * (sp - o);
}

bool RectTransform::ContainsScreenPoint(const Vector2& sp) const {
    const Vector2 l = ScreenToLocalPoint(sp);
    if (l.x != l.x) return false;  // degenerate (zero scale)
    const Rect r = rect();
    // Edges count as inside, so a point on a border shared by two elements hits both. Testing in
    // local space keeps the answer exact for rotated elements, which worldRect's bounds would not.
    return l.x >= r.xMin() && l.x <= r.xMax() && l.y >= r.yMin() && l.y <= r.yMax();
}

}  // namespace engine
