// Touches found by a physics step: solid pairs from the contact manifolds, trigger overlaps, one
// routine that compares them with the pairs of the step before (enter, stay, exit), and the
// delivery of the callbacks.

#include <algorithm>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactCallbacks.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {

constexpr float kNewTouchDistance = 0.001f;  // a pair starts touching at this separation or less

enum class Touch { Enter, Stay, Exit };
enum class PairKind { Collision, Trigger };

struct PendingCall {
    PairKind pair;
    Touch touch;
    Ref<Collider> self, other;
    Collision collision;
};

Vector3 preStepVelocity(const Collider* c) {
    const Rigidbody* rb = c->attachedRigidbody();
    const BodyState* bs = rb ? rb->physicsState() : nullptr;
    if (!bs) return Vector3(0);
    if (rb->isKinematic()) return fromBt(bs->body->getLinearVelocity());
    return bs->preStepVelocity;
}

/// What the manifolds of one step say about one solid pair.
struct TouchAccumulator {
    float minDistance = std::numeric_limits<float>::max();
    Vector3 impulseOnA{0};
    std::vector<ContactPoint> pointsForA;
};

Collision collisionFor(Collider* self, Collider* other, const TouchAccumulator* acc, bool selfIsA) {
    Collision col;
    col.collider = other;
    col.rigidbody = other->attachedRigidbody();
    col.gameObject = other->gameObject();
    col.transform = other->transform();
    col.thisCollider = self;
    col.relativeVelocity = preStepVelocity(other) - preStepVelocity(self);
    if (acc) {
        col.impulse = selfIsA ? acc->impulseOnA : -acc->impulseOnA;
        col.contacts.reserve(acc->pointsForA.size());
        for (ContactPoint p : acc->pointsForA) {
            if (!selfIsA) p.normal = -p.normal;
            p.thisCollider = self;
            p.otherCollider = other;
            col.contacts.push_back(p);
        }
    }
    return col;
}

PairKey keyOf(const Collider* a, const Collider* b) {
    return PairKey{a->GetInstanceID(), b->GetInstanceID()};
}

void countPair(Collider* c, int delta) {
    if (!c) return;
    if (ColliderState* s = c->physicsState()) s->pairs = std::max(0, s->pairs + delta);
}

/// A pair touching in this step: its two sides (trigger pairs: the zone first), whether it may
/// begin now, and for solid pairs what the contacts said.
struct Candidate {
    PairKey key;
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool canBegin = true;
    const TouchAccumulator* contacts = nullptr;
};

/// Whether a stay or exit touch of `self` reaches anyone: only components that also derive from
/// ContactCallbacks take those (on the collider's object or its body's).
bool hasContactCallbacks(const Collider* self) {
    if (self->gameObject()->GetComponent<ContactCallbacks>()) return true;
    const Rigidbody* rb = self->attachedRigidbody();
    return rb && rb->gameObject() != self->gameObject() && rb->gameObject()->GetComponent<ContactCallbacks>();
}

void addCall(std::vector<PendingCall>& calls, PairKind pair, Touch touch, Collider* self, Collider* other,
             const TouchAccumulator* acc, bool selfIsA) {
    if (touch != Touch::Enter && !hasContactCallbacks(self)) return;
    PendingCall call{pair, touch, Ref<Collider>(self), Ref<Collider>(other), {}};
    if (pair == PairKind::Collision) call.collision = collisionFor(self, other, acc, selfIsA);
    calls.push_back(std::move(call));
}

/// The one pair-diffing routine of collisions and triggers: `current` holds this step's pairs
/// in a stable order. A pair new to `known` enters (if it may begin), a known one stays, and a
/// known one missing now exits and is forgotten. Each touch is told to both sides.
void diffPairs(PairMap& known, const std::vector<Candidate>& current, PairKind pair,
               std::vector<PendingCall>& calls) {
    for (const Candidate& c : current) {
        auto it = known.find(c.key);
        const bool isKnown = it != known.end();
        if (!isKnown && !c.canBegin) continue;
        if (!isKnown) {
            it = known.emplace(c.key, PairState{Ref<Collider>(c.a), Ref<Collider>(c.b), false}).first;
            countPair(c.a, 1);
            countPair(c.b, 1);
        }
        it->second.seen = true;
        const Touch touch = isKnown ? Touch::Stay : Touch::Enter;
        addCall(calls, pair, touch, c.a, c.b, c.contacts, true);
        addCall(calls, pair, touch, c.b, c.a, c.contacts, false);
    }
    for (auto it = known.begin(); it != known.end();) {
        PairState& ps = it->second;
        if (ps.seen) {
            ps.seen = false;
            ++it;
            continue;
        }
        Collider* a = ps.a.get();
        Collider* b = ps.b.get();
        if (a && b) {
            addCall(calls, pair, Touch::Exit, a, b, nullptr, true);
            addCall(calls, pair, Touch::Exit, b, a, nullptr, false);
        }
        countPair(a, -1);
        countPair(b, -1);
        it = known.erase(it);
    }
}

/// Calls one touch callback on the active components of `go`. `self` (may be null) and
/// `other` are checked between calls: a callback may take either side out of the scene.
void deliverTo(GameObject* go, const PendingCall& call, const Ref<Collider>* self) {
    Engine* engine = Engine::current();
    if (!engine || !go || !go->activeInHierarchy()) return;
    if (call.touch != Touch::Enter && !go->GetComponent<ContactCallbacks>()) return;
    std::vector<Ref<Component>> comps;
    comps.reserve(go->components().size());
    for (const auto& c : go->components()) comps.emplace_back(c.get());
    for (const Ref<Component>& ref : comps) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled() || c->destroyPending()) continue;
        if ((self && !*self) || !call.other) return;
        Collider& o = *call.other.get();
        auto* extra = dynamic_cast<ContactCallbacks*>(c);
        if (call.touch != Touch::Enter && !extra) continue;
        Engine::CallbackScope scope(*engine, c);
        const Collision& col = call.collision;
        if (call.pair == PairKind::Collision) {
            switch (call.touch) {
                case Touch::Enter:
                    Engine::Guard("OnCollisionEnter", [&] { c->OnCollisionEnter(col); });
                    break;
                case Touch::Stay:
                    Engine::Guard("OnCollisionStay", [&] { extra->OnCollisionStay(col); });
                    break;
                case Touch::Exit:
                    Engine::Guard("OnCollisionExit", [&] { extra->OnCollisionExit(col); });
                    break;
            }
        } else {
            switch (call.touch) {
                case Touch::Enter:
                    Engine::Guard("OnTriggerEnter", [&] { c->OnTriggerEnter(o); });
                    break;
                case Touch::Stay:
                    Engine::Guard("OnTriggerStay", [&] { extra->OnTriggerStay(o); });
                    break;
                case Touch::Exit:
                    Engine::Guard("OnTriggerExit", [&] { extra->OnTriggerExit(o); });
                    break;
            }
        }
    }
}

/// A touch goes to the collider's object and, when its body sits on another object, to that one.
void deliver(const PendingCall& call) {
    Collider* self = call.self.get();
    if (!self || !call.other) return;
    GameObject* own = self->gameObject();
    Rigidbody* rb = self->attachedRigidbody();
    GameObject* bodyObject = rb && rb->gameObject() != own ? rb->gameObject() : nullptr;
    deliverTo(own, call, &call.self);
    deliverTo(bodyObject, call, &call.self);
}

void forgetPairs(PairMap& pairs, const Collider* c) {
    for (auto it = pairs.begin(); it != pairs.end();) {
        Collider* a = it->second.a.get();
        Collider* b = it->second.b.get();
        if (a == c || b == c || !a || !b) {
            if (a != c) countPair(a, -1);
            if (b != c) countPair(b, -1);
            it = pairs.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

namespace physics_detail {

void forgetPairsOf(PhysicsWorld::Impl& I, const Collider* c) {
    const ColliderState* cs = c->physicsState();
    if (cs && cs->pairs == 0) return;
    forgetPairs(I.collisionPairs, c);
    forgetPairs(I.triggerPairs, c);
    if (ColliderState* s = c->physicsState()) s->pairs = 0;
}

void deliverTouches(PhysicsWorld::Impl& I) {
    // Touches between solid colliders, from the contact manifolds, by pair.
    std::map<PairKey, std::pair<std::pair<Collider*, Collider*>, TouchAccumulator>> touches;
    std::vector<Candidate> overlaps;  // (trigger, other)
    const int manifolds = I.dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = I.dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* c0 = colliderOf(o0, pt.m_index0);
            Collider* c1 = colliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (c0->isTrigger() || c1->isTrigger()) {
                // A trigger overlaps a solid collider of another body (or carried by one).
                if (c0->isTrigger() == c1->isTrigger() || pt.getDistance() > 0) continue;
                Collider* zone = c0->isTrigger() ? c0 : c1;
                Collider* other = zone == c0 ? c1 : c0;
                const ColliderState* zs = zone->physicsState();
                const ColliderState* os = other->physicsState();
                if (!zs || !os || (!zs->owner && !os->owner) || (zs->owner && zs->owner == os->owner))
                    continue;
                const PairKey key = keyOf(zone, other);
                const bool listed = std::any_of(overlaps.begin(), overlaps.end(), [&](const Candidate& c) {
                    return c.key.a == key.a && c.key.b == key.b;
                });
                if (!listed) overlaps.push_back(Candidate{key, zone, other, true, nullptr});
                continue;
            }
            const bool swap = c1->GetInstanceID() < c0->GetInstanceID();
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            auto& entry = touches[keyOf(a, b)];
            entry.first = {a, b};
            TouchAccumulator& acc = entry.second;
            acc.minDistance = std::min(acc.minDistance, static_cast<float>(pt.getDistance()));
            // The normal points from body 1 towards body 0 (the push on body 0).
            const Vector3 n = fromBt(pt.m_normalWorldOnB);
            const Vector3 nA = swap ? -n : n;
            acc.impulseOnA += nA * static_cast<float>(pt.getAppliedImpulse());
            ContactPoint cp;
            cp.point = (fromBt(pt.getPositionWorldOnA()) + fromBt(pt.getPositionWorldOnB())) * 0.5f;
            cp.normal = nA;
            cp.separation = pt.getDistance();
            acc.pointsForA.push_back(cp);
        }
    }
    if (touches.empty() && overlaps.empty() && I.collisionPairs.empty() && I.triggerPairs.empty()) return;

    std::vector<Candidate> solid;
    solid.reserve(touches.size());
    for (const auto& [key, entry] : touches)
        solid.push_back(Candidate{key, entry.first.first, entry.first.second,
                                  entry.second.minDistance <= kNewTouchDistance, &entry.second});
    // Trigger zones, in a stable order.
    std::sort(overlaps.begin(), overlaps.end(),
              [](const Candidate& x, const Candidate& y) { return x.key < y.key; });

    std::vector<PendingCall> calls;
    diffPairs(I.collisionPairs, solid, PairKind::Collision, calls);
    diffPairs(I.triggerPairs, overlaps, PairKind::Trigger, calls);
    for (const PendingCall& call : calls) deliver(call);
}

}  // namespace physics_detail

void PhysicsWorld::SendCollisionEnter(GameObject& target, const Collision& collision) {
    if (!collision.collider) return;
    PendingCall call{PairKind::Collision, Touch::Enter, Ref<Collider>(), Ref<Collider>(collision.collider),
                     collision};
    deliverTo(&target, call, nullptr);
}

void PhysicsWorld::SendTriggerEnter(GameObject& target, Collider& other) {
    PendingCall call{PairKind::Trigger, Touch::Enter, Ref<Collider>(), Ref<Collider>(&other), Collision{}};
    deliverTo(&target, call, nullptr);
}

}  // namespace engine
