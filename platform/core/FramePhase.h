#pragma once
// The steps of one engine frame, in the order they run (see Engine.h for what each does).

#include <cstdint>

namespace engine {

enum class FramePhase : std::uint8_t {
    None = 0,    // outside a frame (boot, tests between frames, shutdown)
    SceneLoad,   // a pending scene load: old scene destroyed, new scene built and awakened
    Start,       // Start for components that have not started
    FixedStep,   // FixedUpdate, one physics step, collision and trigger callbacks (repeated)
    Network,     // completed requests resume their awaiting tasks
    Update,      // Update, then routines and due deferred calls
    LateUpdate,  // LateUpdate
    UILayout,    // interface layout of every canvas, after all game code has run
    Render,      // drawing (when a renderer is installed)
    EndOfFrame,  // routines waiting for the end of the frame, then pending destructions
};

/// The phase's name, for log lines ("Update", "FixedStep", ...).
const char* FramePhaseName(FramePhase p);

}  // namespace engine
