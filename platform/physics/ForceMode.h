#pragma once
// How Rigidbody::AddForce / AddTorque interpret their vector.

namespace engine {

enum class ForceMode {
    Force,           // continuous force (N), mass counts, acts over the next physics step
    Acceleration,    // continuous acceleration (m/s²), mass ignored, acts over the next step
    Impulse,         // instant impulse (N·s), mass counts, velocity changes at once
    VelocityChange,  // instant velocity change (m/s), mass ignored, velocity changes at once
};

}  // namespace engine
