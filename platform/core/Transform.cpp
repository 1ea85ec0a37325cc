/*
 * Keeps local poses as the source of truth and derives world poses from them when read. Setters
 * store a local value and call touch(), which stamps the change, marks the subtree out of date and
 * queues the transform if something in its subtree is watched. World setters first convert into
 * the parent's space. Hierarchy edits must keep the parent pointer, the parent's child list and
 * the watch counts of all ancestors in step. The change list is shared by all transforms and holds
 * raw pointers, so destruction blanks a queued entry.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace engine {

// Relies on the rule that everything below an out-of-date transform is out of date too.
// refreshWorld() keeps it by bringing the parent up to date before clearing its own flag.
void Transform::markWorldDirty() {
    worldDirty_ = true;
    for (Transform* c : children_)
        if (!c->worldDirty_) c->markWorldDirty();  // a marked part is marked all the way down
}

void Transform::refreshWorld() const {
    const Matrix4x4 local = glm::translate(Matrix4x4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                            glm::scale(Matrix4x4(1.0f), localScale_);
    if (parent_) {
        // Must come before the next two lines: world() also refreshes the parent's worldRotation_
        // and worldScale_, which they read directly.
        world_ = parent_->world() * local;
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldDirty_ = false;
    inverseDirty_ = true;
}

const Matrix4x4& Transform::worldInverse() const {
    // Fetched before the flag is tested, since a refresh in world() sets inverseDirty_. The
    // inversion is thus paid for only when an inverse is asked for.
    const Matrix4x4& m = world();
    if (inverseDirty_) {
        worldInverse_ = glm::inverse(m);
        inverseDirty_ = false;
    }
    return worldInverse_;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    return world();
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    return worldInverse();
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return Vector3(world() * Vector4(p, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldInverse() * Vector4(p, 1.0f));
}

Vector3 Transform::position() const {
    // Only the parent's matrix is needed, so this transform's own world matrix may stay out of
    // date.
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    touch();
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    // Called for its side effect of refreshing worldRotation_.
    parent_->world();
    return parent_->worldRotation_ * localRotation_;
}

void Transform::setRotation(const Quaternion& q) {
    // Normalized so that rounding errors do not build up over repeated conversions.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
    touch();
}

Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    parent_->world();
    // A product per axis: parent (2, 1, 1) and local (3, 1, 1) give (6, 1, 1). Shear from rotated,
    // unevenly scaled parents is not represented.
    return parent_->worldScale_ * localScale_;
}

void Transform::Translate(const Vector3& d, Space space) {
    // TransformDirection rotates without scaling, so a step in Self space keeps its length in
    // world units.
    setPosition(position() + (space == Space::Self ? TransformDirection(d) : d));
}

void Transform::Rotate(const Vector3& e, Space space) {
    const Quaternion q = math::Euler(e);
    if (space == Space::Self) {
        // Multiplying on the right turns about the transform's own axes; the world case multiplies
        // on the left.
        localRotation_ = glm::normalize(localRotation_ * q);
        touch();
    } else
        setRotation(glm::normalize(q * rotation()));
}

void Transform::LookAt(const Vector3& p, const Vector3& up) {
    setRotation(math::LookRotation(p - position(), up));
}

Transform::~Transform() {
    // The index is valid only while queued_ is set, because TakeChanges() empties the list and
    // clears the flag. The slot is blanked rather than erased, as erasing would shift the indexes
    // of later entries.
    if (queued_ && queueIndex_ < changes_.size() && changes_[queueIndex_] == this)
        changes_[queueIndex_] = nullptr;
    if (parent_ && subtreeWatches_ != 0) addWatchesAbove(-static_cast<int64_t>(subtreeWatches_));
}

void Transform::queueChange() {
    queued_ = true;
    queueIndex_ = changes_.size();
    changes_.push_back(this);
}

void Transform::addWatchesAbove(int64_t delta) {
    // Computed in 64 bits, so a negative delta can be applied to the unsigned count.
    for (Transform* t = parent_; t; t = t->parent_)
        t->subtreeWatches_ = static_cast<uint32_t>(static_cast<int64_t>(t->subtreeWatches_) + delta);
}

void Transform::Watch() {
    ++watches_;
    ++subtreeWatches_;
    addWatchesAbove(1);
}

void Transform::Unwatch() {
    // An unmatched call is ignored; otherwise the unsigned counts would wrap around.
    if (watches_ == 0) return;
    --watches_;
    --subtreeWatches_;
    addWatchesAbove(-1);
}

void Transform::TakeChanges(std::vector<Transform*>& out) {
    out.clear();
    out.swap(changes_);
    std::erase(out, nullptr);
    // Clearing the flag lets the next change queue the transform again.
    for (Transform* t : out) t->queued_ = false;
}

namespace {
// Removes one child, searching from the back: children are mostly destroyed last first.
void removeChild(std::vector<Transform*>& children, const Transform* child) {
    for (size_t i = children.size(); i-- > 0;)
        if (children[i] == child) {
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}
}  // namespace

void Transform::detachFromParent() {
    if (!parent_) return;
    // Must run while parent_ still leads to the ancestors whose counts include this subtree.
    if (subtreeWatches_ != 0) addWatchesAbove(-static_cast<int64_t>(subtreeWatches_));
    removeChild(parent_->children_, this);
    parent_ = nullptr;
    bumpHierarchy();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (Transform* t = newParent; t; t = t->parent_)
        if (t == this) return;  // would make a cycle
    // The world pose and scene are read before detaching, while the old ancestors still determine
    // them.
    const Vector3 wp = position();
    const Quaternion wr = rotation();
    const Vector3 ws = lossyScale();
    GameObject* go = gameObject();
    const int formerScene = go->sceneHandle();
    const bool wasRoot = parent_ == nullptr;
    detachFromParent();
    parent_ = newParent;
    bumpHierarchy();
    if (newParent) {
        newParent->children_.push_back(this);
        // Walks up from parent_, so it has to follow the assignment above.
        if (subtreeWatches_ != 0) addWatchesAbove(subtreeWatches_);
    } else {
        go->sceneHandle_ = formerScene;  // a new root stays in the scene of its former root
    }
    // Needed even when the local pose stays the same, since the ancestors feeding the world pose
    // have changed.
    touch();
    if (wasRoot != (newParent == nullptr)) Engine::current()->rootChanged(go);
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        const Vector3 ps = newParent ? newParent->lossyScale() : Vector3(1, 1, 1);
        // World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent's
        // scale is 0, the world value is taken as it is to avoid dividing by zero.
        localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                              ps.z != 0 ? ws.z / ps.z : ws.z);
        touch();
    }
    Engine::current()->refreshActive(go);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    // An index out of range gives null.
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(const std::string& path) const {
    const auto slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject()->name() != head) continue;
        if (slash == std::string::npos) return c;
        // If this branch lacks the rest of the path, the search goes on, so a later sibling of the
        // same name can still match.
        if (Transform* found = c->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // Starts at this transform, so it counts as a child of itself; a null ancestor gives false.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    // The place found last is checked first: it holds until the siblings change.
    if (siblingHint_ < s.size() && s[siblingHint_] == this) return static_cast<int>(siblingHint_);
    siblingHint_ = static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
    return static_cast<int>(siblingHint_);
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    removeChild(s, this);
    // The size is taken after removal: with four children the last valid place is 3, and the 4
    // passed by SetAsLastSibling() is clamped to it.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
    bumpHierarchy();  // lists kept in hierarchy order are found again
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// Each SetParent() call removes the child from children_, which ends the loop; working from the
// back avoids shifting the others.
void Transform::DetachChildren() {
    while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

}  // namespace engine
