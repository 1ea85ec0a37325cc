/*
 * Computes the driver's inputs at the first request in a frame and hands later callers the stored
 * copy.
 */
#include "platform/vehicle/ICarInputSource.h"

#include "platform/core/Time.h"
#include "platform/vehicle/ICarController.h"

namespace engine::vehicle {

const CarInputs& ICarInputSource::inputs() {
    const int64_t frame = Time::frameCount();
    if (producedFrame_ != frame) {
        // Stamped before `produce` runs, so a nested call gets the previous inputs instead of
        // recursing.
        producedFrame_ = frame;
        inputs_ = produce(car(), Time::deltaTime());
    }
    return inputs_;
}

ICarController* ICarInputSource::car() const {
    if (ICarController* cached = car_.get()) return cached;
    ICarController* found = GetComponent<ICarController>();
    car_ = found;
    return found;
}

void ICarInputSource::Update() {
    inputs();
}

}  // namespace engine::vehicle
