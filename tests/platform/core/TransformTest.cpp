// World poses follow every change above them, however they were read before; the change watch
// lists what moved.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"

using namespace engine;

namespace {

/// The world matrix from the local values up the chain, computed here from scratch.
Matrix4x4 expectedWorld(const Transform* t) {
    Matrix4x4 m(1.0f);
    std::vector<const Transform*> chain;
    for (; t; t = t->parent()) chain.push_back(t);
    // The chain was gathered from t upwards, so it is walked backwards to put the root's matrix
    // leftmost. With column vectors the rightmost matrix, that of t itself, then acts on a point
    // first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Transform* x = *it;
        // Read from right to left: scale, then rotate, then translate. Another order would let the
        // scale or rotation alter the object's own offset.
        m = m * glm::translate(Matrix4x4(1.0f), x->localPosition()) * glm::mat4_cast(x->localRotation()) *
            glm::scale(Matrix4x4(1.0f), x->localScale());
    }
    return m;
}

// Compares every world value the transform reports with one rebuilt from local values, so a stale
// remembered pose shows up. The text in when names the change and the object in a failure message.
void expectPose(const Transform* t, const std::string& when) {
    const Matrix4x4 m = expectedWorld(t);
    // glm stores matrices by column, and the fourth column holds the translation; the conversion
    // drops its w.
    const Vector3 p(m[3]);
    EXPECT_NEAR(glm::length(t->position() - p), 0.0f, 1e-4f) << when;
    const Matrix4x4 got = t->localToWorldMatrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], m[c][r], 1e-4f) << when;
    Vector3 scale(1, 1, 1);
    // glm's constructor takes w first, so this is the identity rotation.
    Quaternion rotation(1, 0, 0, 0);
    std::vector<const Transform*> chain;
    for (const Transform* x = t; x; x = x->parent()) chain.push_back(x);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // World scale is expected to be the plain product of the local scales, axis by axis, with
        // rotations between them left out.
        scale *= (*it)->localScale();
        rotation = rotation * (*it)->localRotation();
    }
    EXPECT_NEAR(glm::length(t->lossyScale() - scale), 0.0f, 1e-5f) << when;
    // A quaternion and its negative describe the same rotation, so only the size of the dot
    // product counts; 1 means equal.
    EXPECT_NEAR(std::abs(glm::dot(t->rotation(), rotation)), 1.0f, 1e-5f) << when;
    // The round trip checks the inverse against the forward matrix. It needs a scale without
    // zeros, and its tolerance is wider because errors of both directions add up.
    const Vector3 back = t->InverseTransformPoint(t->TransformPoint(Vector3(1, 2, 3)));
    EXPECT_NEAR(glm::length(back - Vector3(1, 2, 3)), 0.0f, 1e-3f) << when;
}

TEST(TransformTest, WorldPoseFollowsEveryChangeAboveIt) {
    Engine engine;
    Transform* root = GameObject::Create("root")->transform();
    Transform* mid = GameObject::Create("mid", root)->transform();
    Transform* leaf = GameObject::Create("leaf", mid)->transform();
    Transform* other = GameObject::Create("other")->transform();
    leaf->setLocalPosition({0, 0, 2});
    mid->setLocalPosition({1, 0, 0});
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on one another, each starting from the pose the previous one left, so
    // reordering them changes the final scale checked after the loop.
    const std::vector<Step> steps{
        {"root moved",
         [&] {
             root->setPosition({10, 0, 0});
         }},
        {"root turned",
         [&] {
             root->setRotation(math::Euler({0, 90, 0}));
         }},
        {"root scaled",
         [&] {
             root->setLocalScale({2, 2, 2});
         }},
        {"mid turned locally",
         [&] {
             mid->Rotate({0, 0, 30});
         }},
        {"leaf moved in the world",
         [&] {
             leaf->setPosition({3, 4, 5});
         }},
        {"other moved, then mid put under it",
         [&] {
             other->setPosition({0, 7, 0});
             // Keeping the world pose moves the root's scale into mid: its world scale of 2
             // becomes its local scale, because other has scale 1.
             mid->SetParent(other, true);
         }},
        {"mid put back without keeping its pose", [&] { mid->SetParent(root, false); }},
        {"root translated",
         [&] {
             root->Translate({0, 1, 0}, Space::World);
         }},
        {"leaf made a root", [&] { leaf->SetParent(nullptr, true); }},
    };
    for (const Step& s : steps) {
        // Read everything (so every pose is remembered), change, read again.
        for (const Transform* t : {root, mid, leaf, other}) (void)t->position();
        s.change();
        // All four are checked after each change, so a transform that should have stayed put is
        // noticed as well.
        for (const Transform* t : {root, mid, leaf, other})
            expectPose(t, std::string(s.what) + ": " + t->gameObject()->name());
    }
    // mid brought its local scale of 2 back under a root that is scaled by 2, which made 4 for the
    // leaf below it.
    EXPECT_NEAR(leaf->lossyScale().x, 4.0f, 1e-4f);  // a root now, keeping the scale it had
}

TEST(TransformTest, TheChangeWatchListsMovesOfWatchedTransformsAndOfWhatIsAboveThem) {
    Engine engine;
    Transform* root = GameObject::Create("root")->transform();
    Transform* watched = GameObject::Create("watched", root)->transform();
    Transform* sibling = GameObject::Create("sibling", root)->transform();
    Transform* below = GameObject::Create("below", watched)->transform();
    Transform* elsewhere = GameObject::Create("elsewhere")->transform();
    std::vector<Transform*> changes;
    // Taking the list before any Watch shows that the creation of the objects has left nothing in
    // it.
    Transform::TakeChanges(changes);  // nothing watched yet
    EXPECT_TRUE(changes.empty());

    watched->Watch();
    // The count sits on the transforms above a watched one, which is how a move of root is known
    // to matter to watched.
    EXPECT_EQ(root->watchesBelow(), 1);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<Transform*> listed;
    };
    // The order matters here too: the later cases rely on the reparenting done in the middle. Each
    // expected list has to match exactly.
    const std::vector<Case> cases{
        {"the watched one",
         [&] {
             watched->setLocalPosition({1, 0, 0});
         },
         {watched}},
        {"twice: listed once",
         [&] {
             // root is not watched itself, but moving it moves watched. The list names the
             // transform that was changed, not the watched one below it.
             root->setLocalPosition({1, 0, 0});
             root->setLocalPosition({2, 0, 0});
         },
         {root}},
        {"a sibling, below it, elsewhere: not listed",
         [&] {
             sibling->setLocalPosition({1, 0, 0});
             below->setLocalPosition({1, 0, 0});
             elsewhere->setLocalPosition({1, 0, 0});
         },
         {}},
        {"moved under another parent", [&] { watched->SetParent(elsewhere); }, {watched}},
        {"the new parent now counts",
         [&] {
             elsewhere->setLocalPosition({0, 1, 0});
         },
         {elsewhere}},
        {"the old one no longer",
         [&] {
             root->setLocalPosition({0, 0, 1});
         },
         {}},
    };
    for (const Case& c : cases) {
        c.change();
        // Each take must replace the vector's contents and clear the pending list; otherwise the
        // cases that expect nothing would still see earlier entries.
        Transform::TakeChanges(changes);
        EXPECT_EQ(changes, c.listed) << c.what;
    }
    // Reparenting moved the count from the old parent to the new one, so changes to root are no
    // longer recorded.
    EXPECT_EQ(root->watchesBelow(), 0);
    EXPECT_EQ(elsewhere->watchesBelow(), 1);
    // A listed transform destroyed before the take is dropped from the list.
    watched->setLocalPosition({5, 0, 0});
    // Destroyed while still waiting in the list, so the take must not hand out a dangling pointer.
    // The count above it has to fall as well, as checked below.
    DestroyImmediate(watched->gameObject());
    Transform::TakeChanges(changes);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(elsewhere->watchesBelow(), 0);
}

}  // namespace

namespace {

TEST(TransformSiblings, IndexFollowsEveryChangeOfTheSiblingsAfterItWasRead) {
    Engine engine;
    GameObject* root = GameObject::Create("Root");
    GameObject* other = GameObject::Create("Other");
    std::vector<Transform*> kids;
    for (int i = 0; i < 4; ++i)
        kids.push_back(GameObject::Create("K" + std::to_string(i), root->transform())->transform());
    // Reading every index first gives the transforms a chance to remember it, so that the later
    // checks would catch a value not refreshed.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kids[static_cast<size_t>(i)]->GetSiblingIndex(), i);
    // Each change after the indices were read; every index is read again.
    kids[3]->SetSiblingIndex(0);  // K3 K0 K1 K2
    // Moving K3 to the front pushes the others back by one, so K2 goes from 2 to 3 without being
    // touched itself.
    EXPECT_EQ(kids[3]->GetSiblingIndex(), 0);
    EXPECT_EQ(kids[2]->GetSiblingIndex(), 3);
    kids[0]->SetParent(other->transform());  // K3 K1 K2
    // The first child of its new parent, so its index starts again at 0, while the siblings it
    // left close the gap.
    EXPECT_EQ(kids[0]->GetSiblingIndex(), 0);
    EXPECT_EQ(kids[1]->GetSiblingIndex(), 1);
    EXPECT_EQ(kids[2]->GetSiblingIndex(), 2);
    DestroyImmediate(kids[3]->gameObject());  // K1 K2
    EXPECT_EQ(kids[1]->GetSiblingIndex(), 0);
    EXPECT_EQ(kids[2]->GetSiblingIndex(), 1);
    kids[0]->SetParent(root->transform());  // K1 K2 K0
    // Returning to a former parent does not restore the old place; the child is added at the end.
    EXPECT_EQ(kids[0]->GetSiblingIndex(), 2);
    EXPECT_EQ(root->transform()->GetSiblingIndex(), 0);  // no parent
}

}  // namespace
