#pragma once
// Publishes the observable fields of the driving components (see game/common/ObservableFields.h):
// DriftRaceController, RallyProgress, rallyManager, waypointPath, driftWayFollow,
// navigatorColliderControl, FloatingOrigin, cameraOrbit, camRotDetect, mobileCameraAxisInput,
// LevelManager, weatherManager.
// Safe to call more than once.

namespace game {
void RegisterDrivingObservables();
}
