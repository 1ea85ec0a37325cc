/*
 * Authenticates the player and keeps the resulting session for the rest of the client. Init must
 * come first, because it stores the credentials and builds the client that the later calls use.
 * StartSession then records the user and authenticates, and RefreshSession repeats that with the
 * recorded values. Profile updates share one routine that obtains a session if needed, sends with
 * its token and raises an event for the outcome. Since the controller can disappear while a
 * request is pending, the coroutines check a reference to it before touching members again.
 */
#include "tournament/client/TolvynController.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SystemInfo.h"
#include "tournament/client/CommonUserData.h"
#include "tournament/client/Debug.h"
#include "tournament/client/HttpRequestAdapter.h"

namespace Tolvyn::Common {

TolvynController::TolvynController() : _productionServerIP(CommonClient::DefaultHost()) {}

void TolvynController::SetupSDKVariable(const std::string& gameID, const std::string& appSecret,
                                        const std::string& adID) {
    if (gameID.empty() || appSecret.empty()) {
        engine::Log::Error("Game initialization parameters empty");
        return;
    }
    Init(gameID, appSecret, adID);
}

void TolvynController::Init(const std::string& gameID, const std::string& appSecret,
                            const std::string& adID) {
    _gameID = gameID;
    _appSecret = appSecret;
    _adID = adID;
    // Scheme and host are read here, so changes to them take effect only with the next Init. A new
    // client replaces the old one, but CurrentSession is left as it was.
    _client = std::make_shared<CommonClient>(_productionScheme, _productionServerIP, 0, appSecret,
                                             Server::HttpRequestAdapter::WithGzip(false, false), true);
}

std::optional<std::string> TolvynController::getMyuserId() const {
    if (!CurrentSession) return std::nullopt;
    return CurrentSession->MyID();
}

// Without a current session the token is dropped, as there is nowhere to keep it.
void TolvynController::setAuthToken(const std::string& token) {
    TolvynController& shared = Instance();
    if (shared.CurrentSession) shared.CurrentSession->SetToken(token);
}

std::string TolvynController::getAuthToken() const {
    return CurrentSession ? CurrentSession->Token() : std::string();
}

bool TolvynController::CheckForNetwork() {
    return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

// A session with an empty token counts as none, which makes updateProfile authenticate again.
bool TolvynController::ChechkForSession() {
    TolvynController* shared = Existing();
    return shared && shared->CurrentSession && !shared->CurrentSession->Token().empty();
}

void TolvynController::copyProfile(const IApiSession& s) {
    CommonUserData& data = CommonUserData::Instance();
    data.userName = s.Name();
    data.MyAvatarURL = s.MyAvatar();
    data.AvatarIndex = s.AvatarIndex();
    data.AvatarGroup = AvatarTypeFromText(s.AvatarType());
}

engine::Task<void> TolvynController::StartSession(std::string UserName, std::optional<std::string> UserID,
                                                  bool isDebug) {
    // Kept in members because RefreshSession later authenticates with the same name, identifier
    // and debug flag.
    _userName = UserName;
    _userID = UserID ? *UserID : engine::SystemInfo::deviceUniqueIdentifier();
    _isDebug = isDebug;
    if (!CheckForNetwork()) co_return;
    if (_gameID.empty() || _appSecret.empty())
        engine::Log::Error("You are trying to start session without being Set up SDK Variables ");
    if (ChechkForSession() || WaitForSession) co_return;
    // Set before the first suspension, so a second StartSession made while this one is waiting
    // returns at once. Both the failure and the success path must clear it, or no later call could
    // start a session.
    WaitForSession = true;
    if (_adID.empty()) engine::Log::Warning("Advertising ID is not Set >>>>>");
    Debug::Log("Starting Session with UserID : " + _userID);

    engine::Ref<TolvynController> self(this);
    // The local shared pointer keeps the client alive during the await even if OnDestroy resets
    // _client or Init replaces it.
    std::shared_ptr<CommonClient> client = _client;
    std::shared_ptr<IApiSession> session;
    try {
        if (!client) throw std::runtime_error("the common client is not set up");
        session = co_await client->AuthenticateUser(_gameID, _userID, UserName, _appSecret, _adID, isDebug);
    } catch (...) {
        if (self) self->WaitForSession = false;
        throw;  // ends the operation; nobody is told
    }
    if (!self) co_return;
    CurrentSession = session;
    Debug::Log("Session created for player : " + session->MyID());
    WaitForSession = false;
    copyProfile(*session);
}

// Relies on values stored by Init and StartSession. Unlike StartSession it checks neither the
// network nor WaitForSession, and failures go to the awaiting caller.
engine::Task<void> TolvynController::RefreshSession() {
    engine::Ref<TolvynController> self(this);
    std::shared_ptr<CommonClient> client = _client;
    if (!client) throw std::runtime_error("the common client is not set up");
    std::shared_ptr<IApiSession> session =
        co_await client->AuthenticateUser(_gameID, _userID, _userName, _appSecret, _adID, _isDebug);
    if (!self) co_return;
    Instance().CurrentSession = session;
    copyProfile(*session);
}

engine::Task<void> TolvynController::updateProfile(
    std::function<engine::Task<std::shared_ptr<IAPIUpdateUserData>>(const std::string&)> send,
    OnReceivedHandler OnReceived) {
    engine::Ref<TolvynController> self(this);
    if (!ChechkForSession()) {
        try {
            co_await RefreshSession();
        } catch (...) {
            co_return;  // a failed refresh ends the operation unreported
        }
        // The await may have outlived the controller, so self is tested before the member is read.
        if (!self || !CurrentSession) co_return;
    }
    const std::string token = CurrentSession->Token();
    std::string general;
    // The event handlers and OnReceived run inside this try, so a std::exception thrown by one of
    // them is reported like a failed send.
    try {
        std::shared_ptr<IAPIUpdateUserData> reply = co_await send(token);
        if (!self) co_return;
        UserProfileUpdated.Invoke();
        if (OnReceived) OnReceived(reply);
        co_return;
    } catch (const std::exception& e) {
        // The text is copied because the exception object ends with the catch block, while the
        // error is raised after it.
        general = e.what();
    }
    if (!self) co_return;
    engine::Log::Error("Exception caught Hit >>>> Message : " + general);
    // The code is -1 whatever the exception was; only the message tells failures apart.
    ErrorFromServer.Invoke(general, -1);
}

engine::Task<void> TolvynController::UpdateUserDetails(std::string name, int avatarId,
                                                       std::string avatarGroup, OnReceivedHandler OnReceived,
                                                       OnErrorHandler) {
    // The lambda owns copies of the arguments, since it may run after this function has returned,
    // once a refresh has finished. Its captured this is still valid then, because updateProfile
    // checks self before calling send.
    return updateProfile(
        [this, name, avatarId, avatarGroup](const std::string& token) {
            if (!_client) throw std::runtime_error("the common client is not set up");
            return _client->UpdateUserDetails(token, name, avatarId, avatarGroup);
        },
        std::move(OnReceived));
}

engine::Task<void> TolvynController::UpdateUserDetails(std::string name, std::string avatar,
                                                       OnReceivedHandler OnReceived, OnErrorHandler) {
    return updateProfile(
        [this, name, avatar](const std::string& token) {
            // Thrown inside updateProfile's try, so a missing client is reported through
            // ErrorFromServer.
            if (!_client) throw std::runtime_error("the common client is not set up");
            return _client->UpdateUserDetails(token, name, avatar);
        },
        std::move(OnReceived));
}

}  // namespace Tolvyn::Common
