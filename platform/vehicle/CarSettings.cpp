/*
 * Holds the process's one settings object, which fills itself with the defaults when first asked
 * for, and finds friction rows by material name.
 */
#include "platform/vehicle/CarSettings.h"

namespace engine::vehicle {

CarSettings& CarSettings::Instance() {
    static CarSettings instance;
    return instance;
}

void CarSettings::resetToDefaults() {
    useAutomaticGear = true;
    mobileController = MobileControllerType::TouchScreen;
    UIButtonSensitivity = 2.0f;
    UIButtonGravity = 8.0f;
    useSkidmarks = true;
    // Row order matters: isOffRoadIndex tests for 1 and 2, and unknown materials get row 0.
    groundMaterials = {
        {"asphalt", 1.0f, 1.0f, 0.0f}, {"grass", 0.6f, 0.5f, 0.05f}, {"sand", 0.5f, 0.4f, 0.1f},
        {"gravel", 0.8f, 0.7f, 0.02f}, {"drift", 2.0f, 1.0f, 0.0f},
    };
}

int CarSettings::groundIndexOf(const std::string& physicsMaterial) const {
    for (size_t i = 0; i < groundMaterials.size(); ++i)
        if (groundMaterials[i].physicsMaterial == physicsMaterial) return static_cast<int>(i);
    return 0;
}

}  // namespace engine::vehicle
