/*
 * Passes a rigid body's settings, velocities, forces and moves on to the physics world and its
 * Bullet body. Settings are stored in the component first, so they survive without a world; many
 * setters then report the change through bodyChanged. Velocities are read from the Bullet body
 * when there is one and from the stored fields otherwise. Forces go straight to Bullet and are
 * dropped when there is no Bullet body or the body is kinematic, while MovePosition and
 * MoveRotation leave a target in the shared BodyState for the world.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace {
// Null both for a body outside the world and for one whose record has no Bullet body yet, so
// callers handle the two cases alike.
btRigidBody* bodyOf(const Rigidbody& rb) {
    BodyState* bs = rb.physicsState();
    return bs ? bs->body.get() : nullptr;
}
}  // namespace

Rigidbody::~Rigidbody() {
    // The world's record holds a raw pointer to this component, so a body still registered must
    // leave before its memory goes.
    if (world_ && state_) world_->removeBody(this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::get().addBody(this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->removeBody(this);
}

void Rigidbody::setMass(float kg) {
    // The floor keeps the mass above zero, so its inverse stays finite: setMass(0) stores 1e-7.
    mass_ = std::max(kg, 1e-7f);
    if (world_) world_->bodyChanged(this);
}
void Rigidbody::setDrag(float d) {
    drag_ = std::max(d, 0.0f);
}
void Rigidbody::setAngularDrag(float d) {
    angularDrag_ = std::max(d, 0.0f);
}
void Rigidbody::setIsKinematic(bool on) {
    if (isKinematic_ == on) return;
    isKinematic_ = on;
    if (world_) world_->bodyChanged(this, true);  // a moving body's mesh colliders change form
}
void Rigidbody::setUseGravity(bool on) {
    useGravity_ = on;
    if (world_) world_->bodyChanged(this);
}
void Rigidbody::setConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    if (world_) world_->bodyChanged(this);
}
void Rigidbody::setDetectCollisions(bool on) {
    detectCollisions_ = on;
    if (world_) world_->bodyChanged(this);
}
void Rigidbody::setCenterOfMass(const Vector3& local) {
    centerOfMass_ = local;
    // Child shapes are placed relative to the centre-of-mass frame, so moving the centre makes
    // their stored transforms stale.
    if (world_) world_->bodyChanged(this, true);
}
void Rigidbody::setMaxAngularVelocity(float w) {
    maxAngularVelocity_ = std::max(w, 0.0f);
}
void Rigidbody::setSleepThreshold(float e) {
    sleepThreshold_ = std::max(e, 0.0f);
    if (world_) world_->bodyChanged(this);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (btRigidBody* b = bodyOf(*this)) return fromBt(b->getCenterOfMassPosition());
    return transform()->TransformPoint(centerOfMass_);
}

Vector3 Rigidbody::velocity() const {
    if (btRigidBody* b = bodyOf(*this)) return fromBt(b->getLinearVelocity());
    return velocity_;
}
void Rigidbody::setVelocity(const Vector3& v) {
    // Stored even for a kinematic body, whose Bullet velocity is left alone; velocity() then still
    // reports Bullet's value.
    velocity_ = v;
    if (btRigidBody* b = bodyOf(*this); b && !isKinematic_) {
        b->setLinearVelocity(toBt(v));
        // Bullet does not move a sleeping body, so a non-zero velocity must wake it; setting zero
        // lets it sleep on.
        if (glm::dot(v, v) > 0) b->activate(true);
    }
}
Vector3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = bodyOf(*this)) return fromBt(b->getAngularVelocity());
    return angularVelocity_;
}
void Rigidbody::setAngularVelocity(const Vector3& w) {
    angularVelocity_ = w;
    if (btRigidBody* b = bodyOf(*this); b && !isKinematic_) {
        b->setAngularVelocity(toBt(w));
        if (glm::dot(w, w) > 0) b->activate(true);
    }
}
Vector3 Rigidbody::GetPointVelocity(const Vector3& p) const {
    // Bullet wants the offset from the centre of mass in world axes. With velocity (1,0,0), spin
    // (0,2,0) and offset (0,0,3), the spin adds (6,0,0), giving (7,0,0).
    if (btRigidBody* b = bodyOf(*this))
        return fromBt(b->getVelocityInLocalPoint(toBt(p) - b->getCenterOfMassPosition()));
    return velocity_ + glm::cross(angularVelocity_, p - worldCenterOfMass());
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    btRigidBody* b = bodyOf(*this);
    if (!b || isKinematic_) return;
    const btVector3 v = toBt(f);
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(v);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass, so multiplying first cancels it: mass 2 and acceleration
            // 3 apply a force of 6, which gives 3 again.
            b->applyCentralForce(v * mass_);
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(v);
            break;
        case ForceMode::VelocityChange:
            b->applyCentralImpulse(v * mass_);
            break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) {
    AddForce(transform()->TransformDirection(f), mode);
}

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
    btRigidBody* b = bodyOf(*this);
    if (!b || isKinematic_) return;
    const btVector3 v = toBt(t);
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(v);
            break;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(v);
            break;
        case ForceMode::Acceleration: {
            // The torque that gives this angular acceleration: I·α with the world inertia.
            const btMatrix3x3 inertia = b->getInvInertiaTensorWorld().inverse();
            b->applyTorque(inertia * v);
            break;
        }
        case ForceMode::VelocityChange:
            // Added to the spin directly, so inertia plays no part; the angular factor must be
            // applied here because setAngularVelocity does not apply it, and frozen axes would
            // turn.
            b->setAngularVelocity(b->getAngularVelocity() + v * b->getAngularFactor());
            break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& t, ForceMode mode) {
    AddTorque(transform()->TransformDirection(t), mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
    btRigidBody* b = bodyOf(*this);
    if (!b || isKinematic_) return;
    const btVector3 v = toBt(f);
    // The lever arm starts at the centre of mass, not the object's origin; a zero arm gives a push
    // without spin.
    const btVector3 rel = toBt(p) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            b->applyForce(v, rel);
            break;
        case ForceMode::Acceleration:
            b->applyForce(v * mass_, rel);
            break;
        case ForceMode::Impulse:
            b->applyImpulse(v, rel);
            break;
        case ForceMode::VelocityChange:
            b->applyImpulse(v * mass_, rel);
            break;
    }
    b->activate(true);
}

Vector3 Rigidbody::position() const {
    return transform()->position();
}
void Rigidbody::setPosition(const Vector3& p) {
    transform()->setPosition(p);
    // Cancels a pending MovePosition, which would otherwise carry the body off to the old target;
    // a pending rotation stays.
    if (state_) state_->hasMovePosition = false;
}
Quaternion Rigidbody::rotation() const {
    return transform()->rotation();
}
void Rigidbody::setRotation(const Quaternion& q) {
    transform()->setRotation(glm::normalize(q));
    if (state_) state_->hasMoveRotation = false;
}
void Rigidbody::MovePosition(const Vector3& p) {
    // Without a record there is nowhere to keep a request, so the transform moves at once.
    if (!state_) {
        transform()->setPosition(p);
        return;
    }
    // One target is kept, so a second call before it is used replaces the first.
    state_->hasMovePosition = true;
    state_->movePosition = p;
    world_->bodyMoveRequested(this);
}
void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!state_) {
        transform()->setRotation(glm::normalize(q));
        return;
    }
    state_->hasMoveRotation = true;
    state_->moveRotation = glm::normalize(q);
    world_->bodyMoveRequested(this);
}

void Rigidbody::Sleep() {
    btRigidBody* b = bodyOf(*this);
    if (!b || isKinematic_) return;
    // Velocities are cleared first so that the body does not resume its old motion when woken.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->forceActivationState(ISLAND_SLEEPING);
}
void Rigidbody::WakeUp() {
    if (btRigidBody* b = bodyOf(*this); b && !isKinematic_) b->activate(true);
}
bool Rigidbody::IsSleeping() const {
    btRigidBody* b = bodyOf(*this);
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

std::vector<Collider*> Rigidbody::attachedColliders() const {
    std::vector<Collider*> out;
    if (!state_) return out;
    // Lists the compound's children only; triggers carried by the body are kept in members and do
    // not appear.
    for (ColliderState* cs : state_->children) out.push_back(cs->collider);
    return out;
}

}  // namespace engine
