#pragma once
// The tournament client's set-up component: credentials, log level and theme. When created it
// sets the log level, registers itself, takes the advertising id (a setting on desktop) and
// hands the credentials to TolvynController, which builds the common client.

#include <string>

#include "platform/core/Engine.h"
#include "tournament/client/LogLevel.h"
#include "tournament/client/TolvynSettings.h"

namespace Tolvyn::Common {

struct TolvynArenaSDKParams {
    std::string bgSprite;  // resource paths; empty: not set
    std::string cardBG;
    std::string CoinBG;
};

struct TolvynRewardSDKParams {
    std::string rewardBG;
    std::string rewardRealMoneyImage;
    std::string rewardTolvynMoneyImage;
    bool SpinWheelWithAD = false;
};

class TolvynSDKParams : public engine::Component {
public:
    std::string gameID;
    std::string AppSecret;
    ::Tolvyn::Common::LogLevel LogLevel = ::Tolvyn::Common::LogLevel::None;
    ThemeType ActiveTheme = ThemeType::ArenaTheme;
    TolvynArenaSDKParams ArenaParameters;
    TolvynRewardSDKParams RewardParameters;
    /// The advertising id of this device; on desktop a setting, empty by default.
    std::string advertisingID;
    /// Where the service is: given to TolvynController before it builds its client.
    std::string serviceScheme = "https";
    std::string serviceHost;

    /// Takes credentials, level, theme, advertising id and service address from settings.
    void Apply(const TolvynSettings& settings);

    /// The registered component, or null once it has been destroyed.
    static TolvynSDKParams* Instance() { return m_Instance.get(); }

    void Awake() override;

private:
    static inline engine::Ref<TolvynSDKParams> m_Instance;
};

}  // namespace Tolvyn::Common
