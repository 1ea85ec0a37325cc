#pragma once
// A body moved by the physics simulation. Its colliders are the enabled colliders on its object
// and on its children (down to, not including, children with a Rigidbody of their own).
//
// - Not kinematic: the simulation moves it (gravity, forces, contacts) and, after each physics
//   step, writes its pose to the object's transform. Setting the transform's pose (or
//   `setPosition`/`setRotation`) teleports it and wakes it up.
// - Kinematic: it follows its transform (or MovePosition/MoveRotation) and pushes other bodies
//   with the velocity of that motion; forces do not move it.
// Drag slows the velocity by the factor max(0, 1 - drag * dt) each step (angular drag likewise).
// Settings may be changed at any time, before or after the body enters the world.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/ForceMode.h"
#include "platform/physics/RigidbodyConstraints.h"

namespace engine {

class Collider;
class PhysicsWorld;
namespace physics_detail {
struct BodyState;
}

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass() const { return mass_; }
    /// Clamped to at least 1e-7 kg.
    void setMass(float kg);
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool on);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    RigidbodyConstraints constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints c);
    bool detectCollisions() const { return detectCollisions_; }
    void setDetectCollisions(bool on);

    /// Centre of mass in the object's local space (default: the object's origin).
    const Vector3& centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(const Vector3& local);
    Vector3 worldCenterOfMass() const;

    /// Linear velocity (world, m/s) and angular velocity (world, rad/s).
    Vector3 velocity() const;
    void setVelocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void setAngularVelocity(const Vector3& w);
    /// Fastest spin the simulation allows (rad/s, default 7).
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float w);
    /// Velocity of the body at a world point (linear plus spin).
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                            ForceMode mode = ForceMode::Force);

    /// Pose of the body (the object's world pose). Setting it teleports the body at once.
    Vector3 position() const;
    void setPosition(const Vector3& p);
    Quaternion rotation() const;
    void setRotation(const Quaternion& q);
    /// Moves the body to the pose at the next physics step (a kinematic body sweeps there and
    /// pushes what it meets).
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    /// Mass-normalised kinetic energy below which the body may fall asleep (default 0.005).
    float sleepThreshold() const { return sleepThreshold_; }
    void setSleepThreshold(float e);
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    /// The enabled colliders that make up this body (after the last physics update).
    std::vector<Collider*> attachedColliders() const;

    void OnEnable() override;
    void OnDisable() override;

    /// The world's record of this body (null while it is not in the world).
    physics_detail::BodyState* physicsState() const { return state_; }

private:
    friend class PhysicsWorld;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    bool detectCollisions_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    Vector3 centerOfMass_{0, 0, 0};
    float maxAngularVelocity_ = 7.0f;
    float sleepThreshold_ = 0.005f;
    // Velocity kept while the body is not in the world.
    Vector3 velocity_{0};
    Vector3 angularVelocity_{0};
    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyState* state_ = nullptr;
};

}  // namespace engine
