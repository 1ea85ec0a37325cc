/*
 * Composes the service address once, in the full constructor to which the shorter ones delegate,
 * and hands it with the adapter to a CommonAPIClient. Requests are then forwarded there, and the
 * task that comes back is returned as it is. The logger is kept here and also passed to the
 * adapter, so it should be changed through the Logger setter.
 */
#include "tournament/client/CommonClient.h"

#include "tournament/client/HttpRequestAdapter.h"

namespace Tolvyn::Common {

// The function-local static is created on first use, so it is ready even for other static
// initialisers. Clients copy the host when they are built; changing it later affects new clients
// only.
std::string& CommonClient::DefaultHost() {
    static std::string host = "127.0.0.1:8100";
    return host;
}

CommonClient::CommonClient(std::string scheme, std::string host, int port, std::string serverKey,
                           std::shared_ptr<Server::IHttpAdapter> adapter, bool autoRefreshSession)
    : autoRefreshSession_(autoRefreshSession),
      host_(std::move(host)),
      port_(port),
      scheme_(std::move(scheme)),
      serverKey_(std::move(serverKey)) {
    // Reads the members, not the parameters, which have been moved from by now.
    const std::string base = scheme_ + "://" + host_ + "/";
    _comApiClient = std::make_shared<CommonAPIClient>(base, std::move(adapter), DefaultTimeout);
    // Has to follow the creation of _comApiClient, which Logger dereferences. An adapter shared
    // with an earlier client is handed the null logger here as well.
    Logger(Server::NullLogger::Instance());
}

CommonClient::CommonClient(std::string scheme, std::string host, int port, std::string serverKey,
                           bool autoRefreshSession)
    : CommonClient(std::move(scheme), std::move(host), port, std::move(serverKey),
                   Server::HttpRequestAdapter::WithGzip(false, false), autoRefreshSession) {}

// DefaultHost() is read at this moment, so a different default host must be set before the client
// is constructed.
CommonClient::CommonClient(std::string serverKey, std::shared_ptr<Server::IHttpAdapter> adapter,
                           bool autoRefreshSession)
    : CommonClient(DefaultScheme, DefaultHost(), DefaultPort, std::move(serverKey), std::move(adapter),
                   autoRefreshSession) {}

CommonClient::CommonClient(std::string serverKey, bool autoRefreshSession)
    : CommonClient(std::move(serverKey), Server::HttpRequestAdapter::WithGzip(false, false),
                   autoRefreshSession) {}

// The member takes its copy first because the pointer is moved into the adapter afterwards. A null
// adapter is skipped, and the logger is then kept only here.
void CommonClient::Logger(std::shared_ptr<Server::ILogger> logger) {
    _logger = logger;
    if (_comApiClient->HttpAdapter) _comApiClient->HttpAdapter->Logger(std::move(logger));
}

engine::Task<std::shared_ptr<IApiSession>> CommonClient::AuthenticateUser(std::string GameID,
                                                                          std::string UserID,
                                                                          std::string UserName,
                                                                          std::string AppSecret,
                                                                          std::string Ad_ID, bool isDebug) {
    return _comApiClient->AuthenticateUser(std::move(GameID), std::move(UserID), std::move(UserName),
                                           std::move(AppSecret), std::move(Ad_ID), isDebug);
}

// The int overload names a picture by its index within an avatar group.
engine::Task<std::shared_ptr<IAPIUpdateUserData>> CommonClient::UpdateUserDetails(std::string authToken,
                                                                                  std::string name,
                                                                                  int avatarId,
                                                                                  std::string avatarGroup) {
    return _comApiClient->updateUserDetailsOnServer(std::move(authToken), std::move(name), avatarId,
                                                    std::move(avatarGroup));
}

// The text overload passes its avatar on as the picture address, sent as "avatar_url".
engine::Task<std::shared_ptr<IAPIUpdateUserData>> CommonClient::UpdateUserDetails(std::string authToken,
                                                                                  std::string name,
                                                                                  std::string avatar) {
    return _comApiClient->updateUserDetailsOnServer(std::move(authToken), std::move(name), std::move(avatar));
}

}  // namespace Tolvyn::Common
