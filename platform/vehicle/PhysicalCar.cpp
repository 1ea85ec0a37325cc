/*
 * Simulates a car as one Bullet rigid body held up by four rays: each fixed step sums the
 * suspension, tyre and air forces and hands the body one force and one torque. Wheel spin, carcass
 * deflection, slip and assist factors are kept between steps, and the differential, anti-lock and
 * traction logic read the slip that the step before left there. Set-up has to succeed first; until
 * then the step, gear requests and wheel models do nothing. The frame update takes the driver's
 * inputs and poses the visible wheels from the latest step.
 */
#include "platform/vehicle/PhysicalCar.h"

// Sections: set-up; the wheel rays; one fixed step (suspension, steering, drive and brakes,
// tyres and wheel spin, assists, forces on the body); the frame (driver, reset, wheel models).

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/BulletAccess.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine::vehicle {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;
constexpr float kGravity = 9.81f;
constexpr float kAirDensity = 1.225f;
constexpr float kReferenceTorque = 2000.0f;  // the tuning fields' value that means "as rated"

// Wheels 0 and 1 are the front axle (left, right), 2 and 3 the rear. The step relies on this
// order: `i ^ 1` is the partner on the same axle and `axle * 2` its first wheel.
bool isFront(size_t i) {
    return i < 2;
}

/// Closest solid hit along a wheel's ray, skipping the car's own body and every trigger; it
/// remembers which triangle of a mesh it hit.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    int part = -1, triangle = -1;
    WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject* own)
        : ClosestRayResultCallback(from, to), self(own) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj == self || !obj->hasContactResponse()) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // Bullet reports a hit when it is nearer than the last one, so the ids stored by the
        // latest call belong to the closest hit.
        const btScalar f = ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
        if (result.m_localShapeInfo) {
            part = result.m_localShapeInfo->m_shapePart;
            triangle = result.m_localShapeInfo->m_triangleIndex;
        } else {
            // A hit without shape info clears the ids of a farther mesh hit, which would otherwise
            // be paired with this nearer object.
            part = triangle = -1;
        }
        return f;
    }
};

/// The triangle (in the object's own space) of a static mesh that a ray from `from` hit, for the
/// cache: its plane facing the ray's start and its edges, with a margin of 2 cm inside them (near
/// an edge the full query decides).
bool triangleOf(const btCollisionObject* obj, int part, int triangle, const btVector3& from,
                PhysicalCar::GroundTriangle& out) {
    if (!obj->isStaticObject() || part < 0 || triangle < 0) return false;
    const btCollisionShape* shape = obj->getCollisionShape();
    // The cast below is valid for this shape type alone. Ground of another shape is not
    // remembered, so wheels on it use the full query.
    if (shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return false;
    const btStridingMeshInterface* mesh = static_cast<const btTriangleMeshShape*>(shape)->getMeshInterface();
    const unsigned char* vertices = nullptr;
    const unsigned char* indices = nullptr;
    int numVerts = 0, vertexStride = 0, indexStride = 0, numFaces = 0;
    PHY_ScalarType vertexType{}, indexType{};
    mesh->getLockedReadOnlyVertexIndexBase(&vertices, numVerts, vertexType, vertexStride, &indices,
                                           indexStride, numFaces, indexType, part);
    btVector3 corner[3];
    // Just float vertices with 32-bit indices are read; with another layout the pointers below
    // would be misread.
    bool ok = vertexType == PHY_FLOAT && indexType == PHY_INTEGER && triangle < numFaces;
    if (ok) {
        const int* idx = reinterpret_cast<const int*>(indices + static_cast<size_t>(triangle) * indexStride);
        for (int k = 0; k < 3; ++k) {
            const float* v =
                reinterpret_cast<const float*>(vertices + static_cast<size_t>(idx[k]) * vertexStride);
            corner[k] = btVector3(v[0], v[1], v[2]) * mesh->getScaling();
        }
    }
    // Unlocked ahead of the early return, so a failed check releases the mesh too.
    mesh->unLockReadOnlyVertexBase(part);
    if (!ok) return false;
    Collider* collider = colliderOf(obj, 0);
    if (!collider) return false;
    out.collider = collider;
    btVector3 n = (corner[1] - corner[0]).cross(corner[2] - corner[0]);
    // The cross product is twice the triangle's area long; a sliver this small has no usable
    // normal.
    if (n.length2() < 1e-12f) return false;
    n.normalize();
    const btVector3 localFrom = obj->getWorldTransform().inverse() * from;
    // Facing the ray's start makes the start's distance to the plane positive, which `hitCached`
    // requires.
    if (n.dot(localFrom - corner[0]) < 0) n = -n;
    out.object = obj;
    out.normal = fromBt(n);
    out.offset = n.dot(corner[0]);
    for (int k = 0; k < 3; ++k) {
        const btVector3 edge = corner[(k + 1) % 3] - corner[k];
        btVector3 inward = n.cross(edge).normalized();
        // The third corner decides which side is inward, so either winding order works. A point is
        // accepted when its dot product with the edge normal reaches the edge offset.
        if (inward.dot(corner[(k + 2) % 3] - corner[k]) < 0) inward = -inward;
        out.edgeNormal[static_cast<size_t>(k)] = fromBt(inward);
        out.edgeOffset[static_cast<size_t>(k)] = inward.dot(corner[k]) + 0.02f;
    }
    out.valid = true;
    return true;
}

/// A ray (in the triangle's object space) against a remembered triangle: true with the hit
/// fraction when it lands inside.
bool hitCached(const PhysicalCar::GroundTriangle& g, const Vector3& from, const Vector3& to,
               float& fraction) {
    const float d0 = glm::dot(g.normal, from) - g.offset;
    const float d1 = glm::dot(g.normal, to) - g.offset;
    // The ray has to start on the front side and end behind the plane. Past this test `d0 - d1` is
    // above zero, so the division is sound: 0.6 and -0.2 give t = 0.75.
    if (d0 < 0.0f || d1 >= 0.0f) return false;
    const float t = d0 / (d0 - d1);
    const Vector3 p = from + (to - from) * t;
    for (size_t k = 0; k < 3; ++k)
        if (glm::dot(g.edgeNormal[k], p) < g.edgeOffset[k]) return false;
    fraction = t;
    return true;
}

// Zero gives zero, and the differential and brake code below test for that as "no direction".
float signOf(float v) {
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

}  // namespace

// ---- set-up ----------------------------------------------------------------------------------

void PhysicalCar::setUp() {
    // Leaves without setting `setUp_` while a wheel or the rigid body is absent, so FixedUpdate
    // tries again at the next step.
    Rigidbody* rb = rigid();
    for (const auto& w : wheels)
        if (!w) return;
    if (!rb) return;
    spec.validate();
    setUp_ = true;
    tyre_ = TyreModel(spec.tyre.peakSlipAngle, spec.tyre.peakSlipRatio, spec.tyre.shape);
    drivetrain_.reset(spec);

    // Wheel centres at rest (car local) and the axles they make.
    float front = 0, rear = 0, height = 0;
    for (size_t i = 0; i < 4; ++i) {
        Transform* wt = wheels[i]->transform();
        Transform* root = transform();
        // The pose the wheels have at this moment becomes the rest pose, the height at which the
        // springs carry the car's weight. Moving the wheels before set-up shifts the ride height.
        restCentre_[i] = root->InverseTransformPoint(wt->position());
        height += restCentre_[i].y / 4.0f;
        if (isFront(i))
            front += restCentre_[i].z / 2.0f;
        else
            rear += restCentre_[i].z / 2.0f;
        wheels[i]->radius = spec.tyre.radius;
    }
    // The floors keep the divisions by the wheelbase and the steering geometry usable when wheels
    // are placed too close together.
    wheelbase_ = std::max(0.5f, front - rear);
    track_ = std::max(0.5f, restCentre_[1].x - restCentre_[0].x);
    groundHeight_ = height - spec.tyre.radius;

    rb->setMass(spec.mass);
    // Balance of moments: the nearer the centre of mass is to an axle, the more that axle carries.
    // With axles at 1.3 and -1.3 and a front share of 0.55 it lies at 0.13, ahead of the middle.
    const float comZ = rear + spec.frontWeightShare * (front - rear);
    rb->setCenterOfMass(Vector3(0.0f, groundHeight_ + spec.centerOfMassHeight, comZ));
    rb->setMaxAngularVelocity(20.0f);
    rb->setAngularDrag(0.0f);

    const SuspensionSpec& s = spec.suspension;
    for (size_t i = 0; i < 4; ++i) {
        const float share = isFront(i) ? spec.frontWeightShare : 1.0f - spec.frontWeightShare;
        // Half of the axle's share: 1400 kg with 0.55 in front gives 385 kg per front wheel.
        cornerMass_[i] = spec.mass * share * 0.5f;
        springRate_[i] = isFront(i) ? s.frontStiffness : s.rearStiffness;
        // How far the spring is compressed at rest, hence how far the wheel can drop below its
        // rest centre. 385 kg on 40000 N/m gives about 0.094 m.
        droop_[i] = cornerMass_[i] * kGravity / springRate_[i];
        // 2 * sqrt(k * m) is critical damping, and the ratio takes a part of it: 0.4 with the
        // numbers above gives about 3140 N per m/s.
        damping_[i] = 2.0f * s.dampingRatio * std::sqrt(springRate_[i] * cornerMass_[i]);
        wheel_[i] = WheelState{};
    }

    // These fields are overwritten here and read live by each step, so game code that tunes them
    // has to write after set-up.
    steerAngle = spec.steerAngle;
    minEngineRPM = spec.engine.idleRPM;
    maxEngineRPM = spec.engine.limiterRPM;
}

void PhysicalCar::Start() {
    if (!setUp_) setUp();
}

void PhysicalCar::shiftRequest(int delta) {
    if (!setUp_ || settings().useAutomaticGear) return;
    Rigidbody* rb = rigid();
    const float forward = rb ? glm::dot(rb->velocity(), transform()->forward()) : 0.0f;
    drivetrain_.requestShift(delta, forward);
}

// ---- one fixed step ----------------------------------------------------------------------------

void PhysicalCar::FixedUpdate() {
    if (!setUp_) setUp();
    if (!setUp_) return;
    simulate(Time::fixedDeltaTime());
}

void PhysicalCar::simulate(float dt) {
    Rigidbody* rb = rigid();
    PhysicsWorld* world = PhysicsWorld::find();
    btRigidBody* body = rb ? bulletBody(*rb) : nullptr;
    // A step length of zero has to stop here, since the differential and the wheel brake divide by
    // `dt`.
    if (!body || !world || dt <= 0.0f) return;
    if (rb->isKinematic()) {
        wasKinematic_ = true;
        return;
    }
    if (wasKinematic_) {
        // Put down after a recovery: the wheels start again at rest.
        wasKinematic_ = false;
        for (WheelState& w : wheel_) w = WheelState{};
        // With no valid triangle left, the next rays go to the full query whatever their cache
        // age, so ground from before the move is not used.
        for (GroundTriangle& g : ground_) g.valid = false;
    }
    ++steps_;

    // Bullet's body transform sits at the centre of mass, not at the car's origin, which is why
    // car-local points have `comLocal` subtracted before they are transformed.
    const btTransform& com = body->getWorldTransform();
    const btMatrix3x3& basis = com.getBasis();
    const btVector3 right = basis.getColumn(0);
    const btVector3 up = basis.getColumn(1);
    const btVector3 fwd = basis.getColumn(2);
    const btVector3 comPos = com.getOrigin();
    // Both velocities are read once, so the four wheels see the same motion. The helpers near the
    // end work on copies and write back after the tyre forces are known.
    const btVector3 v = body->getLinearVelocity();
    const btVector3 w = body->getAngularVelocity();
    const float forwardSpeed = v.dot(fwd);
    const float speedMs = v.length();
    const btVector3 comLocal = toBt(rb->centerOfMass());
    btDiscreteDynamicsWorld* bw = bulletWorld(*world);
    const CarSettings& table = settings();

    // ---- suspension: one ray per wheel ----
    const float r = spec.tyre.radius;
    const float bump = spec.suspension.bump;
    struct Contact {
        bool hit = false;
        btVector3 point, normal, centre;
        float x = 0;  // displacement above rest
        float muX = 1, muY = 1, damp = 0;
    };
    std::array<Contact, 4> contact{};
    std::array<float, 4> compression{};  // from full droop
    for (size_t i = 0; i < 4; ++i) {
        const btVector3 mount = com * (toBt(restCentre_[i]) - comLocal);
        // The ray starts at the top of a fully compressed wheel and ends at the bottom of a fully
        // drooped one. With r 0.33, bump 0.08 and droop 0.09 it starts 0.41 above the rest centre,
        // is 0.83 long and ends 0.42 below.
        const btVector3 from = mount + up * (bump + r);
        const float length = bump + droop_[i] + 2.0f * r;
        const btVector3 to = from - up * length;
        WheelState& ws = wheel_[i];
        Contact& c = contact[i];
        // The ground triangle of the last steps answers most rays; a full query every few steps
        // (and whenever the wheel leaves that triangle) finds anything that came in between.
        float fraction = 1.0f;
        btVector3 normal;
        const btCollisionObject* hitObject = nullptr;
        // The age counts the steps in a row that the cache answered for this wheel; at the limit a
        // full query is forced and the count restarts. The triangles are shared by the four
        // wheels, so a rear wheel can use one that a front wheel found.
        if (cacheAge_[i] < kGroundCacheSteps) {
            // The nearest hit among the triangles the car's wheels stood on lately, each tested in
            // its object's own space (one transform per object).
            const void* lastObject = nullptr;
            Vector3 lf(0), lt(0);
            for (GroundTriangle& g : ground_) {
                if (!g.valid) continue;
                // The collider may have left the world since (disabled, destroyed).
                Collider* owner = g.collider.get();
                // Has to come before `g.object` is dereferenced: it is a bare pointer that may
                // outlive its object, while the collider reference tells whether the two still
                // belong together.
                if (!owner || bulletObject(*owner) != g.object) {
                    g.valid = false;
                    continue;
                }
                const auto* obj = static_cast<const btCollisionObject*>(g.object);
                if (g.object != lastObject) {
                    const btTransform inv = obj->getWorldTransform().inverse();
                    lf = fromBt(inv * from);
                    lt = fromBt(inv * to);
                    lastObject = g.object;
                }
                float f = 1.0f;
                // The ray's parameter is the same in each object's space, so fractions from
                // different objects can be compared and the smallest is the nearest ground.
                if (hitCached(g, lf, lt, f) && (!hitObject || f < fraction)) {
                    fraction = f;
                    normal = obj->getWorldTransform().getBasis() * toBt(g.normal);
                    hitObject = obj;
                }
            }
        }
        if (hitObject) {
            ++cacheAge_[i];
        } else {
            cacheAge_[i] = 0;
            WheelRay ray(from, to, body);
            bw->rayTest(from, to, ray);
            if (ray.hasHit()) {
                fraction = ray.m_closestHitFraction;
                normal = ray.m_hitNormalWorld;
                hitObject = ray.m_collisionObject;
                GroundTriangle fresh;
                if (triangleOf(hitObject, ray.part, ray.triangle, from, fresh)) {
                    // Replace the same triangle, else the oldest entry.
                    size_t slot = nextGround_;
                    for (size_t k = 0; k < ground_.size(); ++k)
                        if (ground_[k].valid && ground_[k].object == fresh.object &&
                            ground_[k].normal == fresh.normal && ground_[k].offset == fresh.offset &&
                            ground_[k].edgeOffset == fresh.edgeOffset)
                            slot = k;
                    // The write position moves on when its slot is used; refreshing a triangle
                    // held elsewhere leaves the oldest entry next in line.
                    if (slot == nextGround_) nextGround_ = (nextGround_ + 1) % ground_.size();
                    ground_[slot] = fresh;
                }
            }
        }
        // In the air the wheel hangs at full droop. `compression[i]` stays 0, which is what the
        // anti-roll bar of the opposite wheel then compares with.
        if (!hitObject) {
            ws.grounded = false;
            ws.compression = -droop_[i];
            continue;
        }
        const float d = fraction * length;
        c.hit = true;
        c.point = from + (to - from) * fraction;
        c.normal = normal.normalized();
        // The start is bump + r above the rest centre and the wheel centre is d - r below the
        // start; the difference is the displacement. With the numbers above, d = 0.74 gives 0 and
        // d = 0.70 gives 0.04 of compression.
        c.x = bump + 2.0f * r - d;
        c.centre = from - up * (d - r);
        compression[i] = c.x + droop_[i];
        ws.grounded = true;
        ws.compression = c.x;
        // The surface: the table row named by the collider's material.
        if (groundCollider_[i] != hitObject || ws.groundIndex < 0) {
            groundCollider_[i] = hitObject;
            const Collider* col = colliderOf(hitObject, 0);
            ws.groundIndex = col ? table.groundIndexOf(col->material().name) : 0;
        }
        // An index outside the table leaves the plain tyre grip and no extra rolling drag.
        if (ws.groundIndex >= 0 && ws.groundIndex < static_cast<int>(table.groundMaterials.size())) {
            const GroundMaterial& g = table.groundMaterials[static_cast<size_t>(ws.groundIndex)];
            c.muX = spec.grip * g.forwardStiffness;
            c.muY = spec.grip * g.sidewaysStiffness;
            c.damp = g.damp;
        } else {
            c.muX = c.muY = spec.grip;
        }
    }
    for (size_t i = 0; i < 4; ++i)
        if (CarWheel* cw = wheels[i].get()) cw->SetGround(wheel_[i].grounded, wheel_[i].groundIndex);

    btVector3 force(0, 0, 0), torque(0, 0, 0);
    std::array<float, 4> load{};
    const SuspensionSpec& ss = spec.suspension;
    for (size_t i = 0; i < 4; ++i) {
        if (!contact[i].hit) continue;
        const size_t other = i ^ 1u;  // the other wheel of the axle
        const float bar = isFront(i) ? ss.frontAntiRoll : ss.rearAntiRoll;
        // Compression counts from full droop, so at rest the spring alone carries the corner's
        // weight. The bar moves load to the more compressed side: with 10000 N/m and 0.12 against
        // 0.08 m, one wheel gains 400 N and the other loses 400 N.
        float f = springRate_[i] * compression[i] + bar * (compression[i] - compression[other]);
        // Past the bump travel a second, stiffer spring is added for the excess alone, so the
        // force has no jump at the limit.
        if (contact[i].x > bump) f += springRate_[i] * ss.bumpStopStiffness * (contact[i].x - bump);
        const btVector3 rel = contact[i].centre - comPos;
        // Positive while the body sinks towards the wheel. Rebound has the other sign and its own
        // factor.
        const float closing = -(v + w.cross(rel)).dot(up);
        f += closing * damping_[i] * (closing > 0 ? 1.0f : ss.reboundFactor);
        // The ground can push but not pull. A wheel whose load ends at 0 here is treated as
        // airborne by the tyre code, though its ray did hit.
        f = std::max(0.0f, f);
        load[i] = f;
        wheel_[i].load = f;
        // The ground pushes back along its normal (a slope, not the car's tilt, moves it).
        const btVector3 fs = contact[i].normal * f;
        force += fs;
        torque += rel.cross(fs);
    }
    for (size_t i = 0; i < 4; ++i)
        if (!contact[i].hit) wheel_[i].load = 0.0f;

    // ---- body slip and steering ----
    const btVector3 vRear = v + w.cross(-fwd * (wheelbase_ * (1.0f - spec.frontWeightShare)));
    const btVector3 vFront = v + w.cross(fwd * (wheelbase_ * spec.frontWeightShare));
    // Below 2 m/s, and in reverse, the slide angles are set to zero: `atan2` of tiny speeds swings
    // wildly and would jerk the steering.
    const bool moving = forwardSpeed > 2.0f;
    const float rearSlide = moving ? std::atan2(vRear.dot(right), vRear.dot(fwd)) : 0.0f;
    const float frontTravel = moving ? std::atan2(vFront.dot(right), vFront.dot(fwd)) : 0.0f;
    // In degrees, unlike the slide angles above. The absolute forward speed keeps straight
    // reversing at 0 instead of 180.
    bodySlip_ = speedMs > 1.0f ? std::atan2(v.dot(right), std::abs(forwardSpeed)) / kDeg : 0.0f;

    const float kmh = speedMs * 3.6f;
    const float lockAt = std::max(1.0f, highspeedsteerAngleAtspeed);
    // The lock blends linearly with speed and then stays at the high-speed value. With 35 degrees
    // at rest and 10 at 120 km/h, the lock at 60 km/h is 22.5.
    const float share = std::clamp(kmh / lockAt, 0.0f, 1.0f);
    const float lock = (steerAngle + (highspeedsteerAngle - steerAngle) * share) * kDeg;
    float delta = std::clamp(steerInput, -1.0f, 1.0f) * lock;
    // Counter-steer: the front wheels follow the rear's slide beyond a normal slip angle.
    const float normalSlip = spec.tyre.peakSlipAngle * 0.6f * kDeg;
    // A positive slide means the rear moves right, and the front wheels turn right with it. With a
    // peak of 10 degrees the threshold is 6, so a 16 degree slide at factor 0.5 adds 5 degrees.
    if (std::abs(rearSlide) > normalSlip)
        delta += counterSteeringFactor * (rearSlide - signOf(rearSlide) * normalSlip);
    if (tractionHelper && forwardSpeed > 8.0f) {
        // Holds the front slip angle within 1.3 times the tyre's peak around the axle's direction
        // of travel, since more steering than that loses side force.
        const float limit = 1.3f * spec.tyre.peakSlipAngle * kDeg;
        delta = std::clamp(delta, frontTravel - limit, frontTravel + limit);
    }
    // The bound uses the larger of the current and the rated lock, so counter-steer can exceed the
    // reduced high-speed lock: 35 degrees rated allows 42.
    const float maxLock = std::max(lock, spec.steerAngle * kDeg) * 1.2f;
    delta = std::clamp(delta, -maxLock, maxLock);
    // Ackermann: the inner wheel turns more.
    std::array<float, 4> steer{};
    // Nearly straight wheels skip this, as the turn radius would run to infinity.
    if (std::abs(delta) > 1e-4f) {
        const float radius = wheelbase_ / std::tan(std::abs(delta));
        // Both wheels aim at one turning centre, half a track nearer or farther. Wheelbase 2.6,
        // track 1.6 and 20 degrees give a radius of 7.14 and about 22.3 inside, 18.1 outside.
        const float inner = std::atan(wheelbase_ / std::max(0.1f, radius - track_ * 0.5f));
        const float outer = std::atan(wheelbase_ / (radius + track_ * 0.5f));
        const bool rightTurn = delta > 0;
        steer[0] = signOf(delta) * (rightTurn ? outer : inner);
        steer[1] = signOf(delta) * (rightTurn ? inner : outer);
    }

    // ---- drive and brakes ----
    const bool automatic = table.useAutomaticGear;
    const bool driverControls = canControl && !cinematicControl;
    const float gas = std::clamp(gasInput, 0.0f, 1.0f);
    const float brake = std::clamp(brakeInput, 0.0f, 1.0f);
    const bool frontDriven = spec.drive != DriveType::Rear;
    const bool rearDriven = spec.drive != DriveType::Front;
    float drivenOmega = 0.0f;
    int driven = 0;
    for (size_t i = 0; i < 4; ++i)
        if (isFront(i) ? frontDriven : rearDriven) {
            drivenOmega += wheel_[i].omega;
            ++driven;
        }
    drivenOmega /= static_cast<float>(std::max(1, driven));
    Drivetrain::Pedals pedals{gas, brake};
    // From here on the drive and brakes use `pedals`, which the automatic gearbox may have
    // remapped. The raw gas and brake serve just the sleep check at the end.
    if (automatic) pedals = drivetrain_.automatic(gas, brake, forwardSpeed, forwardSpeed / r, driverControls);
    const Drivetrain::Output out = drivetrain_.drive(pedals.throttle, drivenOmega, minEngineRPM, maxEngineRPM,
                                                     engineTorque / kReferenceTorque, dt);

    std::array<float, 4> driveTorque{}, brakeTorqueOf{}, inertia{};
    const float frontShare =
        spec.drive == DriveType::All ? spec.frontTorqueShare : (frontDriven ? 1.0f : 0.0f);
    for (size_t axle = 0; axle < 2; ++axle) {
        const size_t a = axle * 2, b = a + 1;
        const float axleShare = axle == 0 ? frontShare : 1.0f - frontShare;
        // An undriven axle gets no torque and turns with its wheels' own inertia, without the
        // drivetrain's part.
        if (axleShare <= 0.0f) {
            inertia[a] = inertia[b] = spec.tyre.wheelInertia;
            continue;
        }
        const float t = out.axleTorque * axleShare;
        const float reflected = out.reflectedInertia * axleShare * 0.5f;
        inertia[a] = inertia[b] = spec.tyre.wheelInertia + reflected;
        const bool limited = spec.differential == DifferentialType::Limited;
        // A limited-slip differential moves up to its preload plus the locking share of each
        // side's torque to the slower wheel.
        const float cap = spec.lsdPreload + spec.lsdLocking * std::abs(t) * 0.5f;
        const float dir = signOf(t);
        // Judged by the slip ratio of the previous step, in the direction of the torque. With no
        // torque `dir` is 0 and the equal split stays.
        const bool aSpins = wheel_[a].slipRatio * dir > 2.0f * spec.tyre.peakSlipRatio;
        const bool bSpins = wheel_[b].slipRatio * dir > 2.0f * spec.tyre.peakSlipRatio;
        float ta = t * 0.5f, tb = t * 0.5f;
        if (aSpins != bSpins && dir != 0.0f) {
            // One wheel spins: a differential passes each side only what the spinning wheel
            // pushes back with (the rest revs it up); a limited-slip one gives the other wheel up
            // to its locking torque more.
            const size_t spin = aSpins ? a : b;
            // For 2000 Nm on the axle and 300 Nm of reaction, the spinning wheel gets 340. An open
            // differential gives the other wheel 340 too; a limited one with a cap of 450 gives it
            // 790. The 10 Nm lets a wheel without any reaction still be driven.
            const float spinT = std::min(std::abs(t) * 0.5f, std::abs(wheel_[spin].reaction) * 1.1f + 10.0f);
            const float gripT = limited ? std::min(std::abs(t) - spinT, spinT + cap) : spinT;
            ta = dir * (aSpins ? spinT : gripT);
            tb = dir * (aSpins ? gripT : spinT);
        } else if (limited) {
            // Uncapped, this bias removes half of the speed difference in one step, because the
            // pair of torques changes it by 2 * bias * dt / inertia. A stiffer coupling could
            // overshoot and make the wheels oscillate.
            const float stiff = 0.5f * inertia[a] / dt;
            const float bias = std::clamp(stiff * (wheel_[b].omega - wheel_[a].omega) * 0.5f, -cap, cap);
            ta += bias;
            tb -= bias;
        }
        driveTorque[a] = ta;
        driveTorque[b] = tb;
    }
    const float brakeScale = brakeTorque / kReferenceTorque;
    for (size_t i = 0; i < 4; ++i) {
        const float balance = isFront(i) ? spec.brakeBalance : 1.0f - spec.brakeBalance;
        // `spec.brakeTorque` is the mean per wheel: a balance of 0.6 gives 1.2 times that to each
        // front wheel and 0.8 to each rear one.
        brakeTorqueOf[i] = pedals.brake * spec.brakeTorque * brakeScale * 2.0f * balance;
    }

    // Assists on the wheels: anti-lock, traction control, stability control.
    const float peakRatio = spec.tyre.peakSlipRatio;
    for (size_t i = 0; i < 4; ++i) {
        WheelState& ws = wheel_[i];
        const bool locking =
            ABS && brakeTorqueOf[i] > 0 && ws.slipRatio < -1.5f * peakRatio && speedMs > 2.0f;
        // Fast release, slower return: repeated locking takes the factor from 1 to 0.6, 0.36,
        // 0.216 and the floor of 0.15; then it climbs by 0.25 a step.
        ws.absFactor = locking ? std::max(0.15f, ws.absFactor * 0.6f) : std::min(1.0f, ws.absFactor + 0.25f);
        brakeTorqueOf[i] *= ws.absFactor;
        // Acts when the torque pushes the way the wheel turns, so engine braking is left alone.
        // The small offset counts a standing wheel as turning forward.
        const bool spinning = TCS && driveTorque[i] * signOf(ws.omega + 1e-3f) > 0 &&
                              std::abs(ws.slipRatio) > 1.5f * peakRatio && speedMs > 1.0f;
        ws.tcsFactor = spinning ? std::max(0.1f, ws.tcsFactor * 0.7f) : std::min(1.0f, ws.tcsFactor + 0.15f);
        driveTorque[i] *= ws.tcsFactor;
    }
    // Added after the anti-lock factor, so ABS does not weaken the handbrake and it can lock the
    // rear wheels.
    if (handbrakeInput > 0.0f)
        for (size_t i = 2; i < 4; ++i)
            brakeTorqueOf[i] += std::clamp(handbrakeInput, 0.0f, 1.0f) * spec.handbrakeTorque;
    if (ESP && handbrakeInput <= 0.0f && forwardSpeed > 5.0f) {
        const float yaw = w.dot(up);
        const float asked = forwardSpeed * std::tan(delta) / wheelbase_;
        // The yaw rate that grip allows at this speed, from v * yaw = grip * g: about 0.49 rad/s
        // at 20 m/s with grip 1. Steering that asks for more is not taken as the target.
        const float limit = spec.grip * kGravity / forwardSpeed;
        const float expected = std::clamp(asked, -limit, limit);
        const float excess = std::abs(yaw) - std::abs(expected) - 0.12f;
        // Acts when the car turns further the way it was asked to, or turns while steered almost
        // straight. An excess of 0.2 rad/s brakes with 0.4 * 1.5 = 0.6 of the rated torque.
        if (excess > 0.0f && (signOf(yaw) == signOf(expected) || std::abs(expected) < 0.05f)) {
            const size_t outerFront = yaw > 0 ? 0 : 1;  // turning right: the left wheel is outside
            brakeTorqueOf[outerFront] += std::min(1.0f, excess * 2.0f) * spec.brakeTorque * 1.5f;
        }
    }

    // ---- tyres and wheel spin ----
    const float sigma = spec.tyre.relaxationLength;
    const float cornering = tyre_.corneringStiffness();
    const float longitudinal = tyre_.longitudinalStiffness();
    float rearSlipSum = 0.0f;
    int rearOnGround = 0;
    for (size_t i = 0; i < 4; ++i) {
        WheelState& ws = wheel_[i];
        ws.steer = steer[i] / kDeg;
        if (!contact[i].hit || load[i] <= 0.0f) {
            // In the air the wheel spins free; the carcass relaxes.
            float t = driveTorque[i];
            const float bt = brakeTorqueOf[i];
            float omega = ws.omega + dt * t / inertia[i];
            if (bt > 0.0f) {
                // The torque that would stop the wheel within this step. Capping the brake at it
                // keeps braking from spinning the wheel backwards.
                const float stop = std::abs(omega) * inertia[i] / dt;
                omega -= signOf(omega) * std::min(stop, bt) * dt / inertia[i];
            }
            ws.omega = omega;
            ws.deflectionX *= 0.5f;
            ws.deflectionY *= 0.5f;
            ws.slipRatio = 0.0f;
            ws.slipAngle = 0.0f;
            ws.reaction = 0.0f;
            ws.spin += ws.omega * dt / kDeg;
            continue;
        }
        const Contact& c = contact[i];
        // Wheel axes on the ground plane.
        const btVector3 heading =
            std::abs(steer[i]) > 0 ? fwd * std::cos(steer[i]) + right * std::sin(steer[i]) : fwd;
        // The steered heading is laid onto the ground plane, so tyre forces act along the slope
        // and leave the push along the normal to the suspension.
        btVector3 fw = heading - c.normal * heading.dot(c.normal);
        // A wheel pointing straight along the ground normal has no rolling direction; it adds no
        // tyre force and keeps its state for the next step.
        if (fw.length2() < 1e-8f) continue;
        fw.normalize();
        const btVector3 rw = c.normal.cross(fw);
        const btVector3 rel = c.point - comPos;
        const btVector3 vp = v + w.cross(rel);
        const float vx = vp.dot(fw);
        const float vy = vp.dot(rw);
        const float N = load[i];
        const float muX = c.muX, muY = c.muY;
        const float I = inertia[i];

        // Linear carcass stiffness (N/m) at this load, softened by last step's saturation, and
        // the damping that settles a slow or parked tyre.
        const float kx = muX * N * longitudinal / sigma * ws.saturationX;
        const float ky = muY * N * cornering / sigma * ws.saturationY;
        const float m = N / kGravity;
        // Full damping at standstill, half at 2 m/s and none from 4 m/s on. The 0.6 in the next
        // lines is the share of critical damping for the mass this wheel carries.
        const float lowSpeed = std::max(0.0f, 1.0f - std::abs(vx) / 4.0f);
        const float cx = lowSpeed * 2.0f * 0.6f * std::sqrt(muX * N * longitudinal / sigma * m);
        const float cy = lowSpeed * 2.0f * 0.6f * std::sqrt(ky * m);
        const float a = std::abs(vx) / sigma;

        // Rolling resistance (the surface's damp adds to it), against the wheel's turn.
        const float resist = (spec.tyre.rollingResistance + c.damp) * N * r * std::tanh(ws.omega * r / 0.3f);
        float T = driveTorque[i] - resist;
        const float bt = brakeTorqueOf[i];

        // Implicit step of the carcass deflection u and the spin omega:
        //   u' = vx - r omega - a u,   I omega' = T + r kx u + r cx (vx - r omega).
        auto solve = [&](float torque, float& u1, float& w1) {
            // Two linear equations in the new u and omega, solved by Cramer's rule. Using the new
            // values in the stiff spring term keeps the step stable at the fixed step length.
            // Since a12 * a21 is zero or negative, `det` is at least the wheel's inertia and the
            // division holds.
            const float a11 = 1.0f + a * dt, a12 = dt * r, b1 = ws.deflectionX + dt * vx;
            const float a21 = -dt * r * kx, a22 = I + dt * r * r * cx;
            const float b2 = I * ws.omega + dt * (torque + r * cx * vx);
            const float det = a11 * a22 - a12 * a21;
            u1 = (b1 * a22 - a12 * b2) / det;
            w1 = (a11 * b2 - a21 * b1) / det;
        };
        float u1 = 0, w1 = 0;
        if (bt > 0.0f) {
            // The brake acts against the spin or, for a standing wheel, against the direction of
            // travel.
            const float dir = std::abs(ws.omega) > 1e-3f ? signOf(ws.omega) : signOf(vx);
            solve(T - dir * bt, u1, w1);
            // A changed sign means the brake would have driven the wheel past standstill, which
            // friction cannot do, so holding it is tried instead.
            if (dir == 0.0f || signOf(w1) != dir) {
                // The brake holds the wheel: locked unless the torques beat it.
                const float ul = (ws.deflectionX + dt * vx) / (1.0f + a * dt);
                // `ul` is the deflection with the wheel stopped, and `need` the brake torque that
                // keeps it stopped. With 800 Nm needed and 3000 available it locks; with 500
                // available it turns, slowed by the full 500.
                const float need = -(T + r * kx * ul + r * cx * vx);
                if (std::abs(need) <= bt) {
                    u1 = ul;
                    w1 = 0.0f;
                } else {
                    solve(T + signOf(need) * bt, u1, w1);
                }
            }
        } else {
            solve(T, u1, w1);
        }
        // The same implicit step sideways, where no wheel spin takes part.
        float uy = (ws.deflectionY + dt * vy) / (1.0f + std::abs(vx) / sigma * dt);

        // Slips from the deflections, bounded at low speed where sliding cannot wind the
        // carcass up any further than its peak.
        float kappa = -u1 / sigma;
        float tanAlpha = uy / sigma;
        const float speedX = std::abs(vx);
        if (speedX < 3.0f) {
            const float na = tanAlpha / tyre_.peakTanSlipAngle();
            const float nb = kappa / tyre_.peakSlipRatio();
            // Combined slip in units of the peak. The bound is 1 at rest and 3 at 2 m/s; a value
            // of 2 at rest halves all four quantities, which keeps the direction of the force.
            const float rho = std::sqrt(na * na + nb * nb);
            const float rhoMax = 1.0f + speedX;
            if (rho > rhoMax) {
                const float s = rhoMax / rho;
                u1 *= s;
                uy *= s;
                kappa *= s;
                tanAlpha *= s;
            }
        }
        tanAlpha = std::clamp(tanAlpha, -3.0f, 3.0f);
        kappa = std::clamp(kappa, -2.0f, 2.0f);
        const TyreForce tf = tyre_.force(kappa, tanAlpha, N, muX, muY);
        // The damping opposes the sliding speed left at the contact, using the new spin `w1`. It
        // is added before the ellipse limit, so it cannot exceed the available grip either.
        float fx = tf.fx - cx * (vx - r * w1);
        float fy = tf.fy - cy * vy;
        // Never more than the friction ellipse.
        const float ex = fx / (muX * N), ey = fy / (muY * N);
        const float e2 = ex * ex + ey * ey;
        if (e2 > 1.0f) {
            // Both forces shrink together: shares of 1.2 and 0.9 have a length of 1.5 and become
            // 0.8 and 0.6.
            const float s = 1.0f / std::sqrt(e2);
            fx *= s;
            fy *= s;
        }

        ws.deflectionX = u1;
        ws.deflectionY = uy;
        // Softens the carcass stiffness of the next step. The floor keeps a fully sliding tyre
        // from losing its spring in the solve.
        ws.saturationX = std::clamp(tf.saturation, 0.05f, 1.0f);
        ws.saturationY = ws.saturationX;
        ws.omega = w1;
        // The torque the ground returns, read by the differential at the next step.
        ws.reaction = fx * r;
        ws.slipRatio = kappa;
        ws.slipAngle = std::atan(tanAlpha) / kDeg;
        ws.spin += ws.omega * dt / kDeg;

        const btVector3 ft = fw * fx + rw * fy;
        force += ft;
        torque += rel.cross(ft);

        if (!isFront(i)) {
            // Measured from the contact point's motion instead of the relaxed tyre state, so it
            // shows a slide at once; it ranges from 0 to 90 degrees.
            rearSlipSum += std::atan2(std::abs(vy), std::abs(vx)) / kDeg;
            ++rearOnGround;
        }
    }
    rearSlip_ = rearOnGround ? rearSlipSum / static_cast<float>(rearOnGround) : 0.0f;
    speedKmh_ = speedMs * 3.6f;
    drifting_ = rearOnGround > 0 && rearSlip_ > driftSlipAngle && speedKmh_ > driftMinSpeed;

    // ---- air ----
    if (spec.dragArea > 0.0f) force += -v * (0.5f * kAirDensity * spec.dragArea * speedMs);

    // ---- helpers that act on the body's motion ----
    int grounded = 0;
    for (const Contact& c : contact) grounded += c.hit ? 1 : 0;
    btVector3 vNew = v;
    btVector3 wNew = w;
    if (grounded >= 3 && speedMs > 1.0f) {
        const float yawRate = w.dot(up);
        // The velocity follows a share of the car's turn.
        const float follow = std::clamp(steerHelperLinearVelStrength, 0.0f, 1.0f) * yawRate * dt;
        if (follow != 0.0f) vNew = vNew.rotate(up, follow);
        // Yaw settles while the wheel is straight and the rear is not sliding on purpose.
        const bool sliding = std::abs(rearSlide) > 2.0f * normalSlip;
        // A share removed per step, not per second, so its effect changes with the fixed step
        // length. Full steering input turns it off.
        const float settle = sliding ? 0.0f
                                     : std::clamp(steerHelperAngularVelStrength, 0.0f, 1.0f) *
                                           (1.0f - std::min(1.0f, std::abs(steerInput)));
        float yawNew = yawRate * (1.0f - settle);
        // The heading is pulled towards the direction of travel, more at speed.
        if (lineAssist > 0.0f && forwardSpeed > 5.0f) {
            const float slip = std::atan2(v.dot(right), forwardSpeed);
            // Grows with the square of the speed: `lineAssist` / 8 at 30 m/s and a quarter of that
            // at 15.
            const float pull = lineAssist / 8.0f * (speedMs / 30.0f) * (speedMs / 30.0f);
            yawNew += pull * slip * dt;
        }
        // Changes the turn about the car's up axis alone; roll and pitch rates stay as they were.
        wNew += up * (yawNew - yawRate);
    }
    if (vNew != v) body->setLinearVelocity(vNew);
    if (wNew != w) body->setAngularVelocity(wNew);

    // Bullet adds up forces until its own step consumes them, so a second call before that step
    // would push the car twice.
    body->applyCentralForce(force);
    body->applyTorque(torque);
    // A parked car may fall asleep; any change of the inputs (a released handbrake on a slope)
    // wakes it.
    const std::array<float, 4> inputs{gas, brake, steerInput, handbrakeInput};
    const bool idle = gas == 0.0f && brake == 0.0f && speedMs < 0.05f && w.length2() < 1e-4f;
    if (!idle || inputs != lastInputs_) body->activate(true);
    lastInputs_ = inputs;
}

// ---- the frame -------------------------------------------------------------------------------

void PhysicalCar::Update() {
    // The wheel models come last, so they are placed from the transform that the two calls before
    // leave behind.
    takeDriverInputs();
    TickAutoReset(Time::deltaTime());
    placeWheelModels(Time::deltaTime());
}

void PhysicalCar::placeWheelModels(float) {
    if (!setUp_) return;
    const Vector3 carPos = transform()->position();
    const Quaternion carRot = transform()->rotation();
    for (size_t i = 0; i < 4; ++i) {
        Transform* model = wheelModels[i].get();
        if (!model) continue;
        const WheelState& ws = wheel_[i];
        const Vector3 centreCar = restCentre_[i] + Vector3(0, std::max(ws.compression, -droop_[i]), 0);
        model->setPosition(carPos + carRot * centreCar);
        // The spin angle keeps growing in the state; the wrap to one turn is for the rotation
        // passed on here.
        const Quaternion local = math::Euler(Vector3(std::fmod(ws.spin, 360.0f), ws.steer, 0));
        model->setRotation(carRot * local);
    }
}

}  // namespace engine::vehicle
