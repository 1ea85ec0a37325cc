#pragma once
// The layout rectangle of an interface object, placed against the rectangle of its parent.
//
// Each corner of the rectangle is pinned to a point of the parent rectangle given in fractions
// (anchorMin/anchorMax: (0,0) lower left, (1,1) upper right); sizeDelta is the size beyond the
// span of the anchors, pivot the fraction of the own rectangle that sits at
// anchor reference + anchoredPosition. Scale and rotation come from the object's Transform.
//
// Units: layout units of the canvas (one unit = scaleFactor pixels). World corners are screen
// pixels, origin at the lower left, y up (the same space as Input::mousePosition).
//
// The parent rectangle is the RectTransform of the nearest ancestor that has one (plain objects
// in between are passed over), or the screen in pixels at a layout root outside any canvas. On
// the object of a root Canvas the rectangle is driven by the canvas: screen size / scale factor,
// scale = scale factor, the pivot at the same fraction of the screen. The component
// keeps the Transform's local position in step with the layout, and a local position written
// directly to the Transform (tweens, particles) is read back as the new anchored position.

#include <array>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Rect.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    Vector2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(const Vector2& v);
    Vector2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(const Vector2& v);
    /// Both anchors at once.
    void setAnchors(const Vector2& min, const Vector2& max);
    Vector2 pivot() const { return pivot_; }
    /// Keeps the anchored position (the rectangle moves around the new pivot).
    void setPivot(const Vector2& v);
    Vector2 anchoredPosition() const;
    void setAnchoredPosition(const Vector2& v);
    Vector3 anchoredPosition3D() const;
    void setAnchoredPosition3D(const Vector3& v);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(const Vector2& v);
    /// Lower-left corner relative to the lower-left anchor.
    Vector2 offsetMin() const;
    void setOffsetMin(const Vector2& v);
    /// Upper-right corner relative to the upper-right anchor.
    Vector2 offsetMax() const;
    void setOffsetMax(const Vector2& v);

    Vector3 localScale() const;
    void setLocalScale(const Vector3& s);

    /// Sets the size along one axis, keeping the anchors (sizeDelta takes the difference).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    /// Anchors to one edge of the parent, `inset` units in from it, with `size` along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    /// Stretches over the parent: anchors (0,0)-(1,1), no offsets, no position, scale 1.
    void Stretch();

    /// The rectangle in its own local space (origin at the pivot), in layout units.
    Rect rect() const;
    /// The parent rectangle in the parent's local space.
    Rect parentRect() const;
    /// Corners in screen pixels: lower left, upper left, upper right, lower right.
    std::array<Vector3, 4> GetWorldCorners() const;
    /// Corners in the own local space, same order.
    std::array<Vector3, 4> GetLocalCorners() const;
    /// Axis-aligned bounds of the world corners, in screen pixels.
    Rect worldRect() const;
    /// Local space of this rectangle to screen pixels.
    Matrix4x4 localToScreenMatrix() const;
    /// Screen point (pixels) to this rectangle's local space (z ignored).
    Vector2 ScreenToLocalPoint(const Vector2& screenPoint) const;
    /// Whether the screen point lies inside the rectangle (rotation and scale respected).
    bool ContainsScreenPoint(const Vector2& screenPoint) const;

    /// RectTransform of the parent object (null at a layout root).
    RectTransform* parentRectTransform() const;
    /// The nearest Canvas on this object or above it (null outside any canvas).
    Canvas* canvas() const;
    // Both are remembered until the hierarchy changes (a new parent anywhere, a component added
    // or removed, an object destroyed: see Transform::hierarchyEpoch).

    /// Writes the layout into the Transform's local position, for this object and the
    /// rectangles above it (done by every setter; the canvas does it for its whole tree in the
    /// frame's UILayout step).
    void SyncTransform() const;
    /// SyncTransform for this object and every RectTransform below it.
    void SyncTree() const;

    void Awake() override;

private:
    friend class Canvas;
    /// The root Canvas on this object, which drives its rectangle (null if none).
    const Canvas* drivingCanvas() const;
    void refreshLinks() const;
    Vector2 anchorReference(const Rect& parent) const;
    /// The own rectangle, given the parent's (what rect() does after finding the parent's).
    Rect rectIn(const Rect& parent) const;
    void absorbTransformMove() const;
    void absorbTransformMoveIn(const Rect& parent) const;
    void syncSelf() const;
    void syncSelfIn(const Rect& parent) const;
    /// Syncs everything below, top-down, handing each level its parent's rectangle.
    void syncChildrenIn(const Rect& mine) const;
    void changed();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    mutable Vector3 anchoredPosition_{0, 0, 0};
    mutable Vector3 lastWrittenLocal_{0, 0, 0};
    mutable bool written_ = false;
    // Looked-up neighbours, valid while linksEpoch_ == Transform::hierarchyEpoch() + 1.
    mutable RectTransform* parentRect_ = nullptr;
    mutable Canvas* canvas_ = nullptr;
    mutable const Canvas* driving_ = nullptr;
    mutable uint64_t linksEpoch_ = 0;
};

}  // namespace engine
