#pragma once
// Further touch callbacks. A component that also derives from ContactCallbacks receives them
// next to OnCollisionEnter / OnTriggerEnter, after the same physics step:
// - OnCollisionStay / OnTriggerStay: every physics step after the entry while the touch lasts;
// - OnCollisionExit / OnTriggerExit: once, in the step in which the touch ended (not when one
//   side is disabled or destroyed).

namespace engine {

class Collider;
struct Collision;

class ContactCallbacks {
public:
    virtual ~ContactCallbacks() = default;
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
};

}  // namespace engine
