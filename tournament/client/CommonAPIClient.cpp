/*
 * Turns sign-in and profile-edit arguments into JSON POST requests, sends them through the HTTP
 * adapter and parses the replies into records. Sign-in builds its own headers and a body with a
 * nested device block; both profile overloads build just a body and share sendProfile for the
 * rest. The adapter and the timeout are public fields read when a request is sent, so a change
 * applies to later requests.
 */
#include "tournament/client/CommonAPIClient.h"

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/TimeZoneInfo.h"
#include "tournament/client/Debug.h"
#include "tournament/client/SecretMask.h"

namespace Tolvyn::Common {

std::string JsonText(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Exactly one slash joins the two parts: base "x//" with path "v1/a" or "/v1/a" gives "x/v1/a",
// and an empty path gives "x/".
std::string ComposeAddress(const std::string& baseUri, const std::string& path) {
    std::string base = baseUri;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + (path.empty() || path[0] != '/' ? "/" : "") + path;
}

CommonAPIClient::CommonAPIClient(std::string baseUri, std::shared_ptr<Server::IHttpAdapter> adapter,
                                 int timeout)
    : HttpAdapter(std::move(adapter)), Timeout(timeout), _baseUri(std::move(baseUri)) {
    appVersion = engine::Application::version();
    _platform = engine::Application::platformName();
}

std::string CommonAPIClient::Address(const std::string& path) const {
    return ComposeAddress(_baseUri, path);
}

// The strings are taken by value so that the coroutine frame owns them across the suspension.
// After the co_await no member is touched, but the client must live until the request has been
// handed to the adapter.
engine::Task<std::shared_ptr<IApiSession>> CommonAPIClient::AuthenticateUser(
    std::string GameID, std::string UserID, std::string UserName, std::string AppSecret, std::string Ad_ID,
    bool isDebug) {
    // A version that was empty at construction is read again here; sendProfile sends the stored
    // value without this second look.
    if (appVersion.empty()) appVersion = engine::Application::version();
    const std::string deviceId = engine::SystemInfo::deviceUniqueIdentifier();
    const std::string deviceName = engine::SystemInfo::deviceName();
    const std::string deviceModel = engine::SystemInfo::deviceModel();
    const engine::TimeZoneInfo zone = engine::TimeZoneInfo::Local();
    const std::string offset = engine::TimeZoneInfo::FormatOffset(zone.baseUtcOffsetSeconds);

    Debug::LogInfo("Time Zone Info : DisplayName : " + zone.displayName + "  BaseUtcOffset : " + offset +
                   " Id : " + zone.id + "   StandardName : " + zone.standardName);
    Debug::LogInfo("AppVersion : " + appVersion + "  AndroidID : " + deviceId +
                   "  Advertising id : " + Ad_ID + " Timezone : " + offset + " DeviceName : " + deviceName +
                   " DeviceManufacturer : " + deviceModel + " Country : " + zone.standardName);

    const std::string uri = Address("/v1/authenticate");
    Server::HeaderMap headers = {
        {"Authorization", "Bearer " + UserID},
        {"version", appVersion},
        {"platform", _platform},
    };

    // An ordered_json object keeps its keys in the order they are added, so the order of these
    // lines is the order on the wire.
    nlohmann::ordered_json login = nlohmann::ordered_json::object();
    login["platform"] = _platform;
    login["version"] = appVersion;
    login["country"] = zone.standardName;
    login["android_id"] = deviceId;
    login["advd_id"] = Ad_ID;
    login["timezone"] = offset;
    login["device_name"] = deviceName;
    login["device_manufacturer"] = deviceModel;
    login["SDK_Version"] = SDKVersion;

    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["gameid"] = GameID;
    body["gameuserid"] = UserID;
    body["username"] = UserName;
    body["appsecret"] = AppSecret;
    // The device block goes in as a string holding JSON, not as a nested object, so its quotes are
    // escaped in the outer text.
    body["logindata"] = JsonText(login);
    // Sent as the text "true" or "false", not as a JSON boolean.
    body["test_user"] = isDebug ? "true" : "false";
    std::string text = JsonText(body);

    // The check spares the masking work when debug lines are off. The line has to come before the
    // send, which moves the text away.
    if (Debug::DebugEnabled()) Debug::Log("=======>  " + MaskSecrets(text));

    // This local copy keeps the adapter alive while the request is pending, even if HttpAdapter is
    // replaced meanwhile.
    auto adapter = HttpAdapter;
    std::string reply =
        co_await adapter->SendAsync("POST", uri, std::move(headers), std::move(text), Timeout);
    if (Debug::DebugEnabled()) Debug::Log("Contents From server in authenticate : " + MaskSecrets(reply));
    co_return Wire::Read<ApiSession>(reply);
}

engine::Task<std::shared_ptr<IAPIUpdateUserData>> CommonAPIClient::sendProfile(std::string authToken,
                                                                               std::string body) {
    const std::string uri = Address("/v1/updateuserinfo");
    Server::HeaderMap headers = {
        {"Authorization", "Bearer " + authToken},
        {"userid", authToken},
        {"version", appVersion},
        {"platform", _platform},
    };
    auto adapter = HttpAdapter;
    std::string reply =
        co_await adapter->SendAsync("POST", uri, std::move(headers), std::move(body), Timeout);
    co_return Wire::Read<APIUpdateUserData>(reply);
}

// Not a coroutine itself: it builds the body at once and returns the task of sendProfile, which
// owns the moved strings, so nothing refers to this call's locals after it returns.
engine::Task<std::shared_ptr<IAPIUpdateUserData>> CommonAPIClient::updateUserDetailsOnServer(
    std::string authToken, std::string name, int avatarId, std::string avatarGroup) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["username"] = name;
    body["avatar_group_id"] = avatarGroup;
    body["avatar_index_id"] = avatarId;
    return sendProfile(std::move(authToken), JsonText(body));
}

// Sends a picture address in place of the group and index, whose keys are left out of the body
// altogether.
engine::Task<std::shared_ptr<IAPIUpdateUserData>> CommonAPIClient::updateUserDetailsOnServer(
    std::string authToken, std::string name, std::string avatarUrl) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["username"] = name;
    body["avatar_url"] = avatarUrl;
    return sendProfile(std::move(authToken), JsonText(body));
}

}  // namespace Tolvyn::Common
