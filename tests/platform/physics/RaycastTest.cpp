// Ray casts and overlap queries against boxes, spheres, meshes, bodies and triggers.

#include <gtest/gtest.h>

#include <memory>

#include "PhysicsTestScene.h"
#include "platform/core/geometry/Mesh.h"
#include "platform/physics/BulletAccess.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshFilter.h"

namespace {

using namespace engine;
using namespace physics_test;

/// A flat 10 x 10 ground of two triangles at y = 0 (triangle 0 covers x + z < 0).
std::shared_ptr<Mesh> groundQuad() {
    auto mesh = std::make_shared<Mesh>("ground");
    mesh->setVertices({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}});
    // Both triangles are wound so that their normals point up (edge 0-3 crossed with edge 0-1
    // gives +y), and they share the diagonal from vertex 1 to 3. Their order here fixes the
    // triangle indices the tests check.
    mesh->setTriangles({0, 3, 1, 1, 3, 2});
    return mesh;
}

TEST(Raycast, HitsBoxSphereAndMeshWithPointNormalDistanceAndCollider) {
    Engine engine;
    GameObject* box = makeBox("Box", Vector3(0, 0, 10), Vector3(2, 2, 2));
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->setPosition(Vector3(10, 0, 0));
    ball->AddComponent<SphereCollider>()->setRadius(1.5f);
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->setPosition(Vector3(0, -2, 0));
    ground->AddComponent<MeshCollider>()->setSharedMesh(groundQuad());

    RaycastHit hit;
    // No step has run, so the query itself must find colliders that were just built. The box is 2
    // deep and centred at z = 10, which puts its near face at 9.
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.collider, box->GetComponent<Collider>());
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 9.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.transform, box->transform());
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.triangleIndex, -1);

    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(2, 0, 0), hit, 100));  // direction need not be unit
    EXPECT_EQ(hit.collider, ball->GetComponent<Collider>());
    // The distance is in world units, 10 - 1.5 = 8.5, and not in multiples of the direction's
    // length, which would give 4.25.
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);

    // The ray goes from y = 5 down to the ground at -2. Here x + z = -4, so triangle 0 is hit,
    // while the later ray at (2, 2) lands in triangle 1.
    ASSERT_TRUE(Physics::Raycast(Vector3(-2, 5, -2), Vector3(0, -1, 0), hit, 100));
    EXPECT_EQ(hit.collider, ground->GetComponent<Collider>());
    EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_EQ(hit.triangleIndex, 0);
    ASSERT_TRUE(Physics::Raycast(Vector3(2, 5, 2), Vector3(0, -1, 0), hit, 100));
    EXPECT_EQ(hit.triangleIndex, 1);

    // Too short, pointing away, zero direction, off the mesh.
    EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit, 8.9f));
    EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0, 0, -1), 100));
    EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0), 100));
    EXPECT_FALSE(Physics::Raycast(Vector3(6, 5, 0), Vector3(0, -1, 0), 100));
}

TEST(Raycast, LayerMaskTriggersAndRaycastAllOrder) {
    Engine engine;
    GameObject* near = makeBox("Near", Vector3(0, 0, 5), Vector3(1, 1, 1));
    near->setLayer(2);  // the ignore-raycast layer
    GameObject* zone = makeBox("Zone", Vector3(0, 0, 10), Vector3(1, 1, 1));
    zone->GetComponent<Collider>()->setIsTrigger(true);
    GameObject* far = makeBox("Far", Vector3(0, 0, 15), Vector3(1, 1, 1));
    far->setLayer(8);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider->gameObject(), zone);  // default layers skip layer 2, triggers count
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit, 100, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject(), far);
    // A mask holds one bit per layer, so 1 << 8 lets only layer 8 through and the ray passes both
    // nearer boxes.
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit, 100, 1 << 8));
    EXPECT_EQ(hit.collider->gameObject(), far);
    // This switch is the default for queries that do not say how to treat triggers. The next hit
    // is the solid near box, which AllLayers brings back in although it is on layer 2.
    Physics::setQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit, 100, Physics::AllLayers));
    EXPECT_EQ(hit.collider->gameObject(), near);

    // The explicit Collide wins over the switch just turned off, so the zone is listed. The
    // results come sorted by distance, nearest first.
    const auto all = Physics::RaycastAll(Vector3(0), Vector3(0, 0, 1), 100, Physics::AllLayers,
                                         QueryTriggerInteraction::Collide);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->gameObject(), near);
    EXPECT_EQ(all[1].collider->gameObject(), zone);
    EXPECT_EQ(all[2].collider->gameObject(), far);
    EXPECT_NEAR(all[2].distance, 14.5f, 1e-3f);
}

TEST(Raycast, SeesCollidersMovedSinceTheLastStepAndDisabledOnesNoMore) {
    Engine engine;
    GameObject* wall = makeBox("Wall", Vector3(0, 0, 5), Vector3(4, 4, 1));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    wall->transform()->setPosition(Vector3(0, 0, 20));
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
    // Scaling acts on the box size: half of 3 m is 1.5, so the near face moves from 19.5 to 18.5.
    wall->transform()->setLocalScale(Vector3(1, 1, 3));  // 3 m thick now
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 18.5f, 1e-3f);
    // Without automatic syncing, queries see the world of the last step or explicit sync.
    Physics::setAutoSyncTransforms(false);
    wall->transform()->setPosition(Vector3(0, 0, 30));
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 18.5f, 1e-3f);
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 28.5f, 1e-3f);
    Physics::setAutoSyncTransforms(true);
    wall->GetComponent<Collider>()->setEnabled(false);
    EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));
}

TEST(Raycast, HitsTheRightColliderOfABodyAndAMeshFromItsFilter) {
    Engine engine;
    GameObject* car = GameObject::Create("Car");
    auto* rb = car->AddComponent<Rigidbody>();
    rb->setUseGravity(false);
    // Neither child has a Rigidbody; both boxes belong to the car's. A hit must still name the
    // single box under the ray, and the body through hit.rigidbody.
    GameObject* bonnet = makeBox("Bonnet", Vector3(0, 0, 2), Vector3(1, 1, 1), car->transform());
    GameObject* boot = makeBox("Boot", Vector3(0, 0, -2), Vector3(1, 1, 1), car->transform());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 2), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider->gameObject(), bonnet);
    EXPECT_EQ(hit.rigidbody, rb);
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, -2), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider->gameObject(), boot);
    EXPECT_TRUE(bonnet->GetComponent<Collider>()->Raycast(Vector3(0, 5, 2), Vector3(0, -1, 0), hit, 10));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // This ray goes down onto the boot. Collider::Raycast asks one collider only, so another box
    // of the same body does not count.
    EXPECT_FALSE(bonnet->GetComponent<Collider>()->Raycast(Vector3(0, 5, -2), Vector3(0, -1, 0), hit, 10));

    // A mesh collider without its own mesh takes the filter's, scaled by the transform.
    GameObject* road = GameObject::Create("Road");
    road->transform()->setPosition(Vector3(100, 0, 0));
    road->transform()->setLocalScale(Vector3(2, 1, 2));
    road->AddComponent<MeshFilter>()->setSharedMesh(groundQuad());
    road->AddComponent<MeshCollider>();
    // Scaled by 2, the quad spans x from 90 to 110. Unscaled it would end at 105, so a hit at 108
    // proves that the scale is applied.
    ASSERT_TRUE(Physics::Raycast(Vector3(108, 1, 0), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider->gameObject(), road);
    const Bounds b = road->GetComponent<Collider>()->bounds();
    EXPECT_NEAR(b.min().x, 90.0f, 1e-4f);
    EXPECT_NEAR(b.max().z, 10.0f, 1e-4f);
}

TEST(Physics, OverlapSphereFindsTouchingColliders) {
    Engine engine;
    GameObject* a = makeBox("A", Vector3(0, 0, 0), Vector3(1, 1, 1));
    GameObject* b = makeBall("B", Vector3(3, 0, 0), 0.5f);
    makeBox("C", Vector3(10, 0, 0), Vector3(1, 1, 1));
    // The sphere reaches from x = 0.3 to 2.7, past A's face at 0.5 and B's edge at 2.5 without
    // holding either centre. C starts at 9.5.
    const auto found = Physics::OverlapSphere(Vector3(1.5f, 0, 0), 1.2f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE((found[0]->gameObject() == a && found[1]->gameObject() == b) ||
                (found[0]->gameObject() == b && found[1]->gameObject() == a));
}

}  // namespace

// Code that casts its own rays through Bullet (the physical car's wheels) maps what it hit back
// to colliders, also when static colliders are children of a shared compound.
TEST(BulletAccessTest, HitsMapBackToTheirColliders) {
    Engine engine;
    GameObject* ground = makeBox("Ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
    GameObject* ramp = makeBox("Ramp", Vector3(5, 0.5f, 0), Vector3(2, 1, 2));
    // The rays below go straight to Bullet and not through Physics, so they do not rely on its
    // automatic sync; a step first puts the colliders in place.
    engine.step(1, 1.0 / 50.0);
    btDiscreteDynamicsWorld* world = bulletWorld(PhysicsWorld::get());
    struct Case {
        float x;
        GameObject* expected;
    };
    // At x = -5 only the ground lies under the ray. At x = 5 the ramp, from 4 to 6 and 1 high,
    // lies on top of it and is met first.
    for (const Case& c : {Case{-5, ground}, Case{5, ramp}}) {
        const btVector3 from(c.x, 5, 0), to(c.x, -5, 0);
        btCollisionWorld::ClosestRayResultCallback closest(from, to);
        world->rayTest(from, to, closest);
        ASSERT_TRUE(closest.hasHit());
        // Without a child index (-1), the hit point has to tell which collider of a shared object
        // was hit.
        EXPECT_EQ(colliderAt(closest.m_collisionObject, -1, closest.m_hitPointWorld),
                  c.expected->GetComponent<Collider>())
            << c.x;
        // With the child index Bullet reports, colliderOf finds it as well.
        struct Indexed : btCollisionWorld::ClosestRayResultCallback {
            using ClosestRayResultCallback::ClosestRayResultCallback;
            int child = -1;
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
                // Bullet passes the child index of a compound in m_triangleIndex. m_localShapeInfo
                // is null for a plain shape and is only good during this call, so the number is
                // copied out here.
                child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
                // The base class stores the hit and lowers the closest fraction, so no later call
                // comes for a farther hit. The last child kept thus belongs to m_collisionObject.
                return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
            }
        } indexed(from, to);
        world->rayTest(from, to, indexed);
        EXPECT_EQ(colliderOf(indexed.m_collisionObject, indexed.child), c.expected->GetComponent<Collider>())
            << c.x;
        EXPECT_EQ(bulletObject(*c.expected->GetComponent<Collider>()), indexed.m_collisionObject) << c.x;
    }
}

namespace {

TEST(Raycast, AMeshMadeOnFirstUseIsMadeForItsColliderAndHit) {
    engine::Engine engine;
    auto mesh = std::make_shared<engine::Mesh>("later");
    // The generator fills the mesh when its data is first needed. Triangle 1 under (2, 2) shows
    // that the real quad was built, and pending() is false once that is done.
    mesh->setGenerator([](engine::Mesh& m) {
        const auto quad = groundQuad();
        m.setVertices(quad->vertices());
        m.setTriangles(quad->triangles());
    });
    engine::GameObject* ground = engine::GameObject::Create("Ground");
    ground->AddComponent<engine::MeshCollider>()->setSharedMesh(mesh);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(engine::Vector3(2, 5, 2), engine::Vector3(0, -1, 0), hit, 100));
    EXPECT_EQ(hit.collider, ground->GetComponent<engine::Collider>());
    EXPECT_EQ(hit.triangleIndex, 1);
    EXPECT_FALSE(mesh->pending());
}

}  // namespace
