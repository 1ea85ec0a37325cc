#pragma once
// Global settings shared by every car controller of the process: gearbox, mobile control
// type, on-screen button behaviour, skid marks and the ground-material friction table.
//
// One shared instance (`CarSettings::Instance()`), read by the car controllers every frame and
// written by the game (settings panel, level set-up, race controller). Tests call
// `resetToDefaults()` between cases because the instance outlives scenes and engines.

#include <string>
#include <vector>

namespace engine::vehicle {

/// Which on-screen control the player drives with.
enum class MobileControllerType { TouchScreen, Gyro, SteeringWheel };

/// One row of the ground-material friction table. A wheel finds the row whose `physicsMaterial`
/// matches the material of the collider it stands on (row 0 when none matches).
struct GroundMaterial {
    std::string physicsMaterial;
    float forwardStiffness = 1.0f;
    float sidewaysStiffness = 1.0f;
    float damp = 0.0f;  // rolling resistance added on this surface
};

struct CarSettings {
    bool useAutomaticGear = true;
    MobileControllerType mobileController = MobileControllerType::TouchScreen;
    float UIButtonSensitivity = 2.0f;  // how fast on-screen buttons move their input toward 1
    float UIButtonGravity = 8.0f;      // how fast released on-screen buttons fall back to 0
    bool useSkidmarks = true;
    /// Row 0 "asphalt", 1 "grass", 2 "sand" (rows 1 and 2 are the off-road surfaces),
    /// 3 "gravel", 4 "drift" (the drift surface; its forward stiffness is tuned by the game).
    std::vector<GroundMaterial> groundMaterials;

    /// The process-wide instance (created with the defaults on first use).
    static CarSettings& Instance();
    void resetToDefaults();
    /// Index of the row for a physics material name, 0 when none matches.
    int groundIndexOf(const std::string& physicsMaterial) const;
    /// True for the off-road rows (1 and 2).
    static bool isOffRoadIndex(int index) { return index == 1 || index == 2; }

    CarSettings() { resetToDefaults(); }
};

}  // namespace engine::vehicle
