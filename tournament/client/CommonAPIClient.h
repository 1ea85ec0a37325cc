#pragma once
// Builds and sends the authentication and profile-update requests.

#include <memory>
#include <string>

#include "platform/net/Task.h"
#include "tournament/client/ArenaSDKVersion.h"
#include "tournament/client/CommonRecords.h"
#include "tournament/client/IHttpAdapter.h"

namespace Tolvyn::Common {

class CommonAPIClient {
public:
    static inline const std::string SDKVersion = ArenaSDKVersion::VersionString;

    CommonAPIClient(std::string baseUri, std::shared_ptr<Server::IHttpAdapter> adapter, int timeout);

    std::shared_ptr<Server::IHttpAdapter> HttpAdapter;
    int Timeout;

    engine::Task<std::shared_ptr<IApiSession>> AuthenticateUser(std::string GameID, std::string UserID,
                                                                std::string UserName, std::string AppSecret,
                                                                std::string Ad_ID, bool isDebug);
    engine::Task<std::shared_ptr<IAPIUpdateUserData>> updateUserDetailsOnServer(std::string authToken,
                                                                                std::string name,
                                                                                int avatarId,
                                                                                std::string avatarGroup);
    engine::Task<std::shared_ptr<IAPIUpdateUserData>> updateUserDetailsOnServer(std::string authToken,
                                                                                std::string name,
                                                                                std::string avatarUrl);

    const std::string& baseUri() const { return _baseUri; }
    /// The base address with `path` in place of its path and an empty query.
    std::string Address(const std::string& path) const;

private:
    engine::Task<std::shared_ptr<IAPIUpdateUserData>> sendProfile(std::string authToken, std::string body);

    std::string _baseUri;
    std::string appVersion;
    std::string _platform;
};

/// JSON text of an ordered object as UTF-8 (invalid UTF-8 is replaced, never thrown).
std::string JsonText(const nlohmann::ordered_json& j);
/// The base address with `path` in place of its path (the base ends with "/").
std::string ComposeAddress(const std::string& baseUri, const std::string& path);

}  // namespace Tolvyn::Common
