/*
 * An interface of pure virtual methods through which callers can use the client without depending
 * on its HTTP parts. Settings are read synchronously, while the requests return tasks that yield
 * shared records once awaited.
 */
#pragma once
// The common client of the tournament service: its base address, the app secret and the
// authentication and profile-update requests.

#include <memory>
#include <string>

#include "platform/net/Task.h"
#include "tournament/client/CommonRecords.h"

namespace Tolvyn::Common {

class CommonIClient {
public:
    // Virtual, so that deleting through this interface runs the implementation's destructor.
    virtual ~CommonIClient() = default;
    virtual bool AutoRefreshSession() const = 0;
    virtual const std::string& Host() const = 0;
    virtual int Port() const = 0;
    virtual const std::string& Scheme() const = 0;
    virtual const std::string& ServerKey() const = 0;
    virtual int Timeout() const = 0;
    // Shares its name with the getter: Timeout() reads and Timeout(20) sets 20 seconds.
    virtual void Timeout(int seconds) = 0;
    // The app secret is an argument of its own; CommonClient does not fill it in from ServerKey,
    // so the caller passes it.
    virtual engine::Task<std::shared_ptr<IApiSession>> AuthenticateUser(std::string GameID,
                                                                        std::string UserID,
                                                                        std::string UserName,
                                                                        std::string AppSecret,
                                                                        std::string Ad_ID, bool isDebug) = 0;
    // Four arguments with an index and a group select this overload; three texts select the one
    // below.
    virtual engine::Task<std::shared_ptr<IAPIUpdateUserData>> UpdateUserDetails(std::string authToken,
                                                                                std::string name,
                                                                                int avatarId,
                                                                                std::string avatarGroup) = 0;
    virtual engine::Task<std::shared_ptr<IAPIUpdateUserData>> UpdateUserDetails(std::string authToken,
                                                                                std::string name,
                                                                                std::string avatar) = 0;
};

}  // namespace Tolvyn::Common
