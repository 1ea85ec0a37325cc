#pragma once
// The session controller: builds the common client from the game's credentials, authenticates,
// keeps the current session and re-authenticates when it is missing. One shared instance
// (SingletonHolder); every operation runs on the game thread and resumes there.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Event.h"
#include "platform/net/Task.h"
#include "tournament/client/CommonClient.h"
#include "tournament/client/SingletonHolder.h"

namespace Tolvyn::Common {

class TolvynController : public SingletonHolder<TolvynController> {
public:
    static constexpr const char* FullTypeName = "Tolvyn.Common.TolvynController";

    using OnReceivedHandler = std::function<void(std::shared_ptr<IAPIUpdateUserData>)>;
    using OnErrorHandler = std::function<void(int, std::string)>;

    TolvynController();

    void SetupSDKVariable(const std::string& _gameID, const std::string& _AppSecret,
                          const std::string& Ad_ID);
    void Init(const std::string& gameID, const std::string& AppSecret, const std::string& Ad_ID);

    /// A null UserID (not an empty one) authenticates with the device's unique identifier.
    engine::Task<void> StartSession(std::string UserName, std::optional<std::string> UserID, bool isDebug);
    engine::Task<void> RefreshSession();
    engine::Task<void> UpdateUserDetails(std::string name, int avatarId, std::string avatarGroup,
                                         OnReceivedHandler OnReceived = nullptr,
                                         OnErrorHandler OnError = nullptr);
    engine::Task<void> UpdateUserDetails(std::string name, std::string avatar,
                                         OnReceivedHandler OnReceived = nullptr,
                                         OnErrorHandler OnError = nullptr);

    void SetUserLevel(const std::string& _userLvl) { UserLevel = _userLvl; }
    const std::string& getUserLevel() const { return UserLevel; }
    std::optional<std::string> getMyuserId() const;
    void setAuthToken(const std::string& _token);
    std::string getAuthToken() const;
    bool isGameIdSet() const { return !_gameID.empty() && !_appSecret.empty(); }
    static bool CheckForNetwork();
    static bool ChechkForSession();
    CommonClient* BaseClient() const { return _client.get(); }
    std::shared_ptr<CommonClient> BaseClientShared() const { return _client; }

    void OnDestroy() override { _client.reset(); }

    std::shared_ptr<IApiSession> CurrentSession;
    std::string UserLevel;
    bool WaitForSession = false;
    engine::Event<> UserProfileUpdated;
    engine::Event<const std::string&, int> ErrorFromServer;

    // Settings of the build: where the production service is and how it is reached.
    std::string _productionServerIP;
    std::string _productionScheme = "https";

private:
    void copyProfile(const IApiSession& session);
    engine::Task<void> updateProfile(
        std::function<engine::Task<std::shared_ptr<IAPIUpdateUserData>>(const std::string&)> send,
        OnReceivedHandler OnReceived);

    std::shared_ptr<CommonClient> _client;
    std::string _gameID, _appSecret, _adID;
    std::string _userName, _userID;
    bool _isDebug = false;
};

}  // namespace Tolvyn::Common
