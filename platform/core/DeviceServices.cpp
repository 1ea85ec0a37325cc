/*
 * Runs each service's own static Reset in turn, except that PlayerPrefs is switched to memory
 * instead, so values written later by a test stay out of stored preferences.
 */
#include "platform/core/DeviceServices.h"

#include "platform/core/Application.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Input.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/TimeZoneInfo.h"
#include "platform/core/WallClock.h"

namespace engine {

void ResetDeviceServices() {
    Screen::Reset();
    SystemInfo::Reset();
    Application::Reset();
    TimeZoneInfo::Reset();
    WallClock::Reset();
    Clipboard::Reset();
    Random::Reset();
    Input::Reset();
    PlayerPrefs::UseMemory();
}

}  // namespace engine
