#pragma once
// Publishes the observable fields ("Type.field") of the front-end components for the scenario
// runner and tests. Call once at start; calling again is harmless.

namespace game {

void RegisterFrontendObservables();

}  // namespace game
