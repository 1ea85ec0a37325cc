#pragma once
// The tyre's force from its slip: a combined-slip magic formula on the normalised slip vector
// with a friction ellipse.
//
// With a = tan(slip angle) / tan(peak slip angle), b = slip ratio / peak slip ratio and
// rho = |(a, b)|, the tyre gives the share g(rho) = sin(C atan(B rho)) of its friction limit,
// where B makes the peak fall at rho = 1 and C (the shape, 1..2) sets how much grip is left
// when the tyre slides (sin(C pi / 2) at full slide). The force points against the slip:
// longitudinal Fx = muX N g b / rho, lateral Fy = -muY N g a / rho, so the pair always lies
// on or inside the ellipse of semi-axes muX N and muY N.
//
// Sign conventions: slip ratio > 0 when the tyre turns faster than the ground passes (drive:
// Fx > 0 pushes forward); tan(slip angle) > 0 when the contact slides to the tyre's right
// (Fy < 0 pushes left).

namespace engine::vehicle {

struct TyreForce {
    float fx = 0.0f;  // along the wheel's heading
    float fy = 0.0f;  // along the wheel's right
    /// Force over what the linear (small slip) tyre would give: 1 at small slip, less beyond.
    float saturation = 1.0f;
};

class TyreModel {
public:
    TyreModel() : TyreModel(7.0f, 0.11f, 1.5f) {}
    TyreModel(float peakSlipAngleDeg, float peakSlipRatio, float shape);

    TyreForce force(float slipRatio, float tanSlipAngle, float load, float muX, float muY) const;
    /// Force per unit of slip ratio at small slip (the longitudinal stiffness) for load 1, mu 1.
    float longitudinalStiffness() const { return cb_ / peakRatio_; }
    /// Force per unit of tan(slip angle) at small slip for load 1, mu 1.
    float corneringStiffness() const { return cb_ / peakTan_; }
    /// Share of the friction limit at a normalised slip (the curve g above).
    float curve(float rho) const;
    float peakSlipRatio() const { return peakRatio_; }
    float peakTanSlipAngle() const { return peakTan_; }

private:
    float peakRatio_, peakTan_, c_, b_, cb_;
};

}  // namespace engine::vehicle
