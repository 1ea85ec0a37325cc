#pragma once
// One call that puts every device-side service back to its start state, for test isolation:
// Screen, SystemInfo, Application, TimeZoneInfo, WallClock (the system clock again), Clipboard,
// Random (seeded again from the system), Input, and PlayerPrefs (memory only, no values).

namespace engine {

void ResetDeviceServices();

}  // namespace engine
