#pragma once
// Position, rotation and scale of a GameObject relative to its parent, and the ordered list of
// its children. Every GameObject has exactly one, created with it.
//
// The world pose (matrix, rotation, lossy scale, inverse) is remembered and computed again only
// after this transform or one above it changed: a change marks the transform and everything
// below it as out of date (stopping at parts already marked), a read brings it and its
// ancestors up to date.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

enum class Space { World, Self };

class Transform : public Component {
public:
    // Local pose.
    const Vector3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vector3& p) {
        localPosition_ = p;
        touch();
    }
    const Quaternion& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quaternion& q) {
        localRotation_ = q;
        touch();
    }
    const Vector3& localScale() const { return localScale_; }
    void setLocalScale(const Vector3& s) {
        localScale_ = s;
        touch();
    }
    Vector3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
    void setLocalEulerAngles(const Vector3& e) {
        localRotation_ = math::Euler(e);
        touch();
    }

    // World pose.
    Vector3 position() const;
    void setPosition(const Vector3& p);
    Quaternion rotation() const;
    void setRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return math::EulerAngles(rotation()); }
    void setEulerAngles(const Vector3& e) { setRotation(math::Euler(e)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
        setPosition(p);
        setRotation(q);
    }

    Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
    Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
    Vector3 up() const { return rotation() * Vector3(0, 1, 0); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }

    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3(0, 1, 0));

    // Hierarchy.
    Transform* parent() const { return parent_; }
    /// Re-parents (null: to the scene root). With worldPositionStays the world pose is kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root() const;
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    /// Child by name, or by a path of names separated by '/' (null if none).
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    /// Stamp of the last change of this transform's local pose or parent; stamps come from one
    /// counter that only grows, so an unchanged stamp means an unchanged local pose.
    uint64_t changeStamp() const { return changeStamp_; }
    /// The counter's current value: unchanged means no transform anywhere has changed.
    static uint64_t changeEpoch() { return epoch_; }

    /// A counter that moves whenever any object gets a new parent or a new place among its
    /// siblings, or gains or loses a component (or is destroyed): unchanged means every "what is
    /// above me, below me, on me" answer holds.
    static uint64_t hierarchyEpoch() { return hierarchyEpoch_; }
    static void bumpHierarchy() { ++hierarchyEpoch_; }

    // ---- change watch ----------------------------------------------------------------------
    // A service that mirrors the pose of some transforms (the physics world) watches them. A
    // change of a watched transform, or of any transform above one, puts that changed transform
    // once on the list of changes, which the service takes: it then visits only what changed.
    /// Starts / ends one watch on this transform.
    void Watch();
    void Unwatch();
    int watchCount() const { return static_cast<int>(watches_); }
    /// Watches on this transform and everything below it.
    int watchesBelow() const { return static_cast<int>(subtreeWatches_); }
    /// Moves the changed transforms (each once, in the order of their first change since the last
    /// take) into `out`, which is cleared first.
    static void TakeChanges(std::vector<Transform*>& out);
    /// Whether the list of changes is empty.
    static bool NoChanges() { return changes_.empty(); }

    ~Transform() override;

private:
    friend class GameObject;
    friend class Engine;
    void touch() {
        changeStamp_ = ++epoch_;
        if (!worldDirty_) markWorldDirty();
        if (subtreeWatches_ != 0 && !queued_) queueChange();
    }
    void markWorldDirty();
    /// The world matrix, brought up to date (with rotation and scale) when marked out of date.
    const Matrix4x4& world() const {
        if (worldDirty_) refreshWorld();
        return world_;
    }
    void refreshWorld() const;
    const Matrix4x4& worldInverse() const;
    void queueChange();
    /// Leaves the parent's children (the transform becomes parentless, nothing else changes).
    void detachFromParent();
    void addWatchesAbove(int64_t delta);  // to every ancestor's subtree count
    static inline uint64_t epoch_ = 0;
    static inline uint64_t hierarchyEpoch_ = 0;
    static inline std::vector<Transform*> changes_{};  // null slots: destroyed since queued
    uint64_t changeStamp_ = 0;
    mutable Matrix4x4 world_{1.0f};
    mutable Matrix4x4 worldInverse_{1.0f};
    mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable Vector3 worldScale_{1, 1, 1};
    mutable bool worldDirty_ = true;
    mutable bool inverseDirty_ = true;
    uint32_t watches_ = 0;
    uint32_t subtreeWatches_ = 0;
    bool queued_ = false;
    size_t queueIndex_ = 0;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable size_t siblingHint_ = 0;  // where GetSiblingIndex found this transform last
};

}  // namespace engine
