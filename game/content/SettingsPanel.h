#pragma once
// The settings and pause panel of the garage and of the map scenes ("SettingPanel" on its own
// canvas "SettingsCanvas"), with its ten option rows of toggles:
//
//   GRAPHICS      LOW / MEDIUM / HIGH          "qualty settings"
//   AUTO QUALITY  ON / OFF                     "auto qualty settings"
//   SOUND         ON / OFF                     "sounds settings"
//   MUSIC         ON / OFF                     "music settings"
//   CO-DRIVER     VOICE A / VOICE B / OFF      "copilot settings"
//   CONTROLS      BUTTONS / WHEEL / TILT       "controls settings"
//   CAMERA        CHASE / INTERIOR / WHEEL     "camera settings"
//   SENSITIVITY   LOW / MEDIUM / HIGH          "sensitivity settings"
//   AUTO BRAKE    ON / OFF                     "autoBrake settings"
//   GEARBOX       AUTOMATIC / MANUAL           "gear settings"
//
// Garage: a SETTINGS button on the garage panel shows it, CLOSE hides it; the garage's music.
// Map scene: the race's pause button shows it and pauses the game; RESUME hides it and resumes;
// RETRY ("SettingsRetryButton") restarts the level, GARAGE ("SettingsGarageButton") leaves for the garage;
// the race's control and camera buttons pick the next control type and camera; the frame-rate watcher
// ("FpsText") with its notice ("QualityAlert") and the resume notice ("ReadyText").

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {
class gameSettings;
class openFirstScene;
}  // namespace game

namespace game::content {

/// The garage's panel; its SETTINGS button goes on `garagePanel`.
gameSettings* buildGarageSettings(engine::Transform* garagePanel);

/// A map scene's panel for the player's car rig (with its race components and the race's
/// buttons already built).
gameSettings* buildRaceSettings(engine::GameObject* carRig);

/// The introduction's first choices of camera, co-driver and automatic brake, with the panel's
/// option names, on the introduction panel `tutoPanel` of the start-up scene.
void buildIntroChoices(engine::Transform* tutoPanel, openFirstScene* first);

}  // namespace game::content
