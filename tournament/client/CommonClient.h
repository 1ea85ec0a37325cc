/*
 * Keeps the connection settings and owns the CommonAPIClient that does the request work. Host,
 * port, scheme and key have getters only, as the address is fixed at construction. The timeout can
 * change later and lives in the API client, so both of its accessors go there.
 */
#pragma once
// The common client: the service's base address (scheme + "://" + host + "/"; the port is kept
// but not put into the address, a host may carry its own ":port"), the app secret, and the
// authentication and profile-update requests through CommonAPIClient.

#include <memory>
#include <string>

#include "tournament/client/CommonAPIClient.h"
#include "tournament/client/CommonIClient.h"
#include "tournament/client/ILogger.h"

namespace Tolvyn::Common {

// Copies of a client share one CommonAPIClient through the pointer, so a timeout set on one copy
// applies to the others too.
class CommonClient final : public CommonIClient {
public:
    static inline const std::string DefaultScheme = "http";
    // Shows up only in Port(); the default address takes its port from the DefaultHost() text, so
    // the two have to be changed together.
    static constexpr int DefaultPort = 8100;
    // In seconds, like the setter's argument; it is given to the API client at construction.
    static constexpr int DefaultTimeout = 15;
    /// The default server's host (a setting; "127.0.0.1:8100" unless changed).
    static std::string& DefaultHost();

    CommonClient(std::string scheme, std::string host, int port, std::string serverKey,
                 std::shared_ptr<Server::IHttpAdapter> adapter, bool autoRefreshSession = true);
    CommonClient(std::string scheme, std::string host, int port, std::string serverKey,
                 bool autoRefreshSession = true);
    CommonClient(std::string serverKey, std::shared_ptr<Server::IHttpAdapter> adapter,
                 bool autoRefreshSession = true);
    // The flag has no default here, so a key alone neither constructs a client nor converts to one
    // implicitly.
    CommonClient(std::string serverKey, bool autoRefreshSession);

    bool AutoRefreshSession() const override { return autoRefreshSession_; }
    const std::string& Host() const override { return host_; }
    int Port() const override { return port_; }
    const std::string& Scheme() const override { return scheme_; }
    const std::string& ServerKey() const override { return serverKey_; }
    int Timeout() const override { return _comApiClient->Timeout; }
    // Applies to requests sent afterwards; one already handed to the adapter keeps the value it
    // was sent with.
    void Timeout(int seconds) override { _comApiClient->Timeout = seconds; }

    std::shared_ptr<Server::ILogger> Logger() const { return _logger; }
    void Logger(std::shared_ptr<Server::ILogger> logger);

    engine::Task<std::shared_ptr<IApiSession>> AuthenticateUser(std::string GameID, std::string UserID,
                                                                std::string UserName, std::string AppSecret,
                                                                std::string Ad_ID, bool isDebug) override;
    engine::Task<std::shared_ptr<IAPIUpdateUserData>> UpdateUserDetails(std::string authToken,
                                                                        std::string name, int avatarId,
                                                                        std::string avatarGroup) override;
    engine::Task<std::shared_ptr<IAPIUpdateUserData>> UpdateUserDetails(std::string authToken,
                                                                        std::string name,
                                                                        std::string avatar) override;

    const std::string& BaseAddress() const { return _comApiClient->baseUri(); }

private:
    // The constructor's initialiser list follows this order, which is the order in which members
    // are initialised.
    bool autoRefreshSession_;
    std::string host_;
    int port_;
    std::string scheme_;
    std::string serverKey_;
    // Set in the constructor body and never reset, so the methods use it without a null check.
    std::shared_ptr<CommonAPIClient> _comApiClient;
    std::shared_ptr<Server::ILogger> _logger;
};

}  // namespace Tolvyn::Common
