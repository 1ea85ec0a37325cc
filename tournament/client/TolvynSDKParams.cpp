/*
 * Carries loaded settings into the component and, in Awake, on to the logger and TolvynController.
 * Apply has to come before Awake, because Awake reads the fields once and later changes to them
 * are not passed on.
 */
#include "tournament/client/TolvynSDKParams.h"

#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"

namespace Tolvyn::Common {

// The player's userID and userName are not taken over; this component has no fields for them.
void TolvynSDKParams::Apply(const TolvynSettings& s) {
    gameID = s.gameID;
    AppSecret = s.AppSecret;
    LogLevel = s.LogLevel;
    ActiveTheme = s.ActiveTheme;
    advertisingID = s.advertisingID;
    serviceScheme = s.scheme;
    serviceHost = s.host;
}

void TolvynSDKParams::Awake() {
    Debug::LogLevel = LogLevel;
    // The first live component stays registered. A later one still runs the rest of Awake, so its
    // log level and credentials replace the earlier ones.
    if (!m_Instance) m_Instance = this;
    const std::string id = advertisingID;  // no advertising-id service on this platform
    Debug::Log("advertisingID : " + id);
    TolvynController& controller = TolvynController::Instance();
    // The address must be in place before SetupSDKVariable builds the client. An empty host or
    // scheme leaves the controller's own value.
    if (!serviceHost.empty()) controller._productionServerIP = serviceHost;
    if (!serviceScheme.empty()) controller._productionScheme = serviceScheme;
    controller.SetupSDKVariable(gameID, AppSecret, id);
}

}  // namespace Tolvyn::Common
