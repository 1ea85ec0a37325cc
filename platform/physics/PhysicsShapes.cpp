// The Bullet shape of each collider (scale baked in), and the mass settings of rigid bodies.

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace engine {

namespace physics_detail {

namespace {

float maxAbs(const Vector3& v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

// Reads energy as kinetic energy per unit mass, v * v / 2, and returns v: 0.005 gives 0.1.
// Negative and NaN input count as 0, and infinity is cut to the largest float.
float sleepSpeed(float energy) {
    const double v = std::sqrt(2.0 * std::max(0.0, static_cast<double>(energy)));
    return static_cast<float>(std::min(v, static_cast<double>(std::numeric_limits<float>::max())));
}

// Needs bs.compound to be set: rebuildBody installs the new compound before it calls
// applyBodySettings.
btVector3 bodyInertia(const BodyState& bs, float mass) {
    btVector3 inertia(0, 0, 0);
    if (bs.compound->getNumChildShapes() > 0)
        bs.compound->calculateLocalInertia(mass, inertia);
    else
        inertia = btVector3(1, 1, 1) * (mass / 6.0f);  // a unit cube
    // Bullet treats zero inertia as no rotation about that axis, so values that are too small, NaN
    // or infinite are replaced by this floor; mass 2 gives 0.0002.
    const float floor = mass * 1e-4f;
    for (int i = 0; i < 3; ++i)
        if (!(inertia[i] >= floor) || !std::isfinite(inertia[i])) inertia[i] = floor;
    return inertia;
}

}  // namespace

void buildShape(ColliderState& cs, const Vector3& scale, bool movingBody) {
    Collider& c = *cs.collider;
    // The shape goes before the array, and the array before its vertices and indices, as each
    // points into the next. The caller must already have detached the old shape from its compound
    // or object, as processCollider does.
    cs.shape.reset();
    cs.meshArray.reset();
    cs.meshVertices.clear();
    cs.meshIndices.clear();
    cs.meshTriangles = false;
    cs.meshPtr = nullptr;
    cs.shapeScale = scale;
    const Vector3 s = glm::abs(scale);
    switch (c.shapeType()) {
        case ColliderShape::Box: {
            const Vector3 half = glm::abs(static_cast<BoxCollider&>(c).size()) * s * 0.5f;
            cs.shape = std::make_unique<btBoxShape>(engine::toBt(half));
            // Thin boxes keep their size: the margin may not exceed the smallest half extent.
            const float smallest = std::min({half.x, half.y, half.z});
            if (smallest < cs.shape->getMargin()) cs.shape->setMargin(std::max(smallest, 1e-4f));
            break;
        }
        case ColliderShape::Sphere:
            // A sphere cannot be stretched, so the largest axis decides: radius 0.5 under scale
            // (1,3,2) becomes 1.5.
            cs.shape = std::make_unique<btSphereShape>(std::abs(static_cast<SphereCollider&>(c).radius()) *
                                                       maxAbs(s));
            break;
        case ColliderShape::Mesh: {
            auto& mc = static_cast<MeshCollider&>(c);
            const std::shared_ptr<Mesh>& mesh = mc.sharedMesh();
            if (!mesh) break;
            // Mesh and version are noted before the early exits, so meshChanged notices when an
            // empty mesh is filled later, yet does not report an unchanged one again and again.
            cs.meshPtr = mesh.get();
            cs.meshVersion = mesh->version();
            const auto& verts = mesh->vertices();
            if (verts.empty()) break;
            // Bullet's triangle mesh shape is not meant for dynamic bodies, so on those even a
            // mesh not marked convex becomes a hull, with its hollows filled.
            if (mc.convex() || movingBody) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const Vector3& v : verts) hull->addPoint(engine::toBt(v * scale), false);
                hull->recalcLocalAabb();
                cs.shape = std::move(hull);
                break;
            }
            const auto& tris = mesh->triangles();
            if (tris.size() < 3) break;
            cs.meshVertices.reserve(verts.size() * 3);
            Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            for (const Vector3& v : verts) {
                const Vector3 w = v * scale;
                cs.meshVertices.push_back(w.x);
                cs.meshVertices.push_back(w.y);
                cs.meshVertices.push_back(w.z);
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
            }
            // The array keeps raw pointers into both vectors, so they must stay unchanged while
            // the shape lives. Dividing by 3 drops an incomplete last triangle: 7 indices make 2.
            cs.meshIndices.assign(tris.begin(), tris.end());
            cs.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(cs.meshIndices.size() / 3), cs.meshIndices.data(),
                static_cast<int>(3 * sizeof(int)), static_cast<int>(verts.size()), cs.meshVertices.data(),
                static_cast<int>(3 * sizeof(btScalar)));
            // The box is known from the loop above: Bullet need not search the triangles for it.
            cs.meshArray->setPremadeAabb(engine::toBt(lo), engine::toBt(hi));
            // Comes after setPremadeAabb because the constructor reads that box. The shape points
            // to meshArray without owning it.
            cs.shape = std::make_unique<btBvhTriangleMeshShape>(cs.meshArray.get(), true);
            cs.meshTriangles = true;
            break;
        }
    }
    cs.shapeDirty = false;
}

bool meshChanged(const ColliderState& cs) {
    if (!cs.isMesh) return false;
    const Mesh* m = static_cast<const MeshCollider&>(*cs.collider).sharedMesh().get();
    return m != cs.meshPtr || (m && m->version() != cs.meshVersion);
}

bool shapeOutOfDate(const ColliderState& cs, const Vector3& scale, bool movingBody) {
    if (cs.shapeDirty || !sameScale(cs.shapeScale, scale)) return true;
    if (cs.collider->shapeType() == ColliderShape::Mesh) {
        const auto& mc = static_cast<const MeshCollider&>(*cs.collider);
        if (meshChanged(cs)) return true;
        const Mesh* m = mc.sharedMesh().get();
        // meshTriangles tells what was built, and the right side is true when a hull is wanted.
        // Equal values therefore mean the wrong kind: triangles where a hull is needed, or the
        // reverse.
        if (m && cs.shape && cs.meshTriangles == (mc.convex() || movingBody)) return true;
    }
    return false;
}

void applyBodySettings(BodyState& bs, const Vector3& gravity) {
    btRigidBody& b = *bs.body;
    const Rigidbody& rb = *bs.rb;
    int flags = b.getCollisionFlags();
    if (rb.isKinematic())
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!rb.detectCollisions() || bs.children.empty())
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.setCollisionFlags(flags);
    if (rb.isKinematic()) {
        b.setMassProps(0, btVector3(0, 0, 0));
        b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.setMassProps(rb.mass(), bodyInertia(bs, rb.mass()));
        // Only this state is undone, so a sleeping body stays asleep. It has to be forced, because
        // setActivationState does not leave DISABLE_DEACTIVATION.
        if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
    }
    b.updateInertiaTensor();
    // Without this flag, adding a dynamic body to the world would overwrite its gravity with the
    // world's.
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Follows setMassProps because Bullet stores gravity as a force computed from the current
    // mass.
    b.setGravity(rb.useGravity() && !rb.isKinematic() ? engine::toBt(gravity) : btVector3(0, 0, 0));
    b.setDamping(0, 0);
    const RigidbodyConstraints k = rb.constraints();
    b.setLinearFactor(btVector3(HasConstraint(k, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                HasConstraint(k, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                HasConstraint(k, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
    b.setAngularFactor(btVector3(HasConstraint(k, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                 HasConstraint(k, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                 HasConstraint(k, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
    const float sleep = sleepSpeed(rb.sleepThreshold());
    b.setSleepingThresholds(sleep, sleep);
    // A Bullet body has one friction and one restitution, so the first child's material stands for
    // all of them. Without children the former values stay.
    if (!bs.children.empty()) {
        const PhysicMaterial& m = bs.children.front()->collider->material();
        b.setFriction(m.dynamicFriction);
        b.setRestitution(m.bounciness);
    }
}

// Group and mask are given when a body is added, so switching between kinematic and dynamic takes
// a removal and a new addition. The body must not be in the world yet; rebuildBody removes it
// first.
void addBodyToWorld(btDiscreteDynamicsWorld& world, btRigidBody& b, bool kinematic) {
    if (kinematic)
        world.addRigidBody(&b, kKinematic, kKinematicMask);
    else
        world.addRigidBody(&b, kDynamic, kDynamicMask);
}

}  // namespace physics_detail

}  // namespace engine
