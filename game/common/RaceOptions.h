#pragma once
// What the settings panel changes on the race of the player's car in a map scene, without
// knowing the race: the interior view, the automatic brake, the shift buttons of the manual
// gearbox and the co-driver's voice. The race controller on the car rig implements it; the
// panel finds it on its car rig (`GetComponent<RaceOptions>()`).
//
// The vehicle controller's global settings (gearbox, control type, sensitivity, skid marks) and
// the camera rig are written by the panel itself; these are the race's own fields.

namespace game {

class RaceOptions {
public:
    /// The interior camera is selected (`isInterior`).
    virtual void setInteriorView(bool interior) = 0;
    /// Automatic braking before bends is wanted (`isAutoBrake`).
    virtual void setAutoBrake(bool on) = 0;
    /// The on-screen shift buttons are shown (manual gearbox).
    virtual void showShiftButtons(bool shown) = 0;
    /// The co-driver speaks with voice set A (true) or B (`womanSound` of the co-driver).
    virtual void useCoDriverVoiceA(bool voiceA) = 0;
    /// Loudness of the co-driver's voice, 0..1.
    virtual void setCoDriverVolume(float volume) = 0;

protected:
    RaceOptions() = default;
    virtual ~RaceOptions() = default;
};

}  // namespace game
