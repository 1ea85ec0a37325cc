/*
 * Turns slip into tyre force: the constructor derives the curve's constants once, and force scales
 * both axes by the same curve value.
 */
#include "platform/vehicle/TyreModel.h"

#include <cmath>

namespace engine::vehicle {

namespace {
constexpr float kPi = 3.14159265358979f;
}

TyreModel::TyreModel(float peakSlipAngleDeg, float peakSlipRatio, float shape)
    : peakRatio_(peakSlipRatio),
      peakTan_(std::tan(peakSlipAngleDeg * kPi / 180.0f)),
      c_(shape),
      b_(std::tan(kPi / (2.0f * shape))),
      cb_(shape * b_) {}

float TyreModel::curve(float rho) const {
    return std::sin(c_ * std::atan(b_ * rho));
}

TyreForce TyreModel::force(float slipRatio, float tanSlipAngle, float load, float muX, float muY) const {
    TyreForce f;
    // A wheel off the ground gives zero force and keeps saturation 1.
    if (load <= 0.0f) return f;
    const float a = tanSlipAngle / peakTan_;
    const float b = slipRatio / peakRatio_;
    const float rho = std::sqrt(a * a + b * b);
    if (rho < 1e-6f) {
        // The linear tyre: g(rho) / rho -> C B.
        f.fx = muX * load * cb_ * b;
        f.fy = -muY * load * cb_ * a;
        return f;
    }
    const float g = curve(rho);
    const float share = g / rho;
    f.fx = muX * load * share * b;
    f.fy = -muY * load * share * a;
    f.saturation = share / cb_;
    return f;
}

}  // namespace engine::vehicle
