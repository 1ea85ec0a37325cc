#pragma once
// Steps engine frames until a condition holds or a real-time cap passes.

#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/Engine.h"

namespace testnet {

/// Runs frames of `dt` until `done()` holds; false when `capSeconds` of real time passed first.
inline bool stepUntil(engine::Engine& e, const std::function<bool()>& done, double capSeconds = 5.0,
                      double dt = 1.0 / 60.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(capSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        e.step(1, dt);
        if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace testnet
