#pragma once
// The REST requests of the tournament service: one operation per request, built as
//   address  = base address + path (placeholders percent-encoded, empty query),
//   headers  = "Authorization: Bearer TOKEN", "userid: TOKEN", the operation's extra header,
//              "version", "platform" (in this order),
//   body     = a JSON object with its keys in the documented order, or none,
// sent through the HTTP adapter with `Timeout`, the reply read into its record.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/Task.h"
#include "tournament/client/ArenaSDKVersion.h"
#include "tournament/client/CommonRecords.h"
#include "tournament/client/IHttpAdapter.h"
#include "tournament/client/TourneyRecords.h"

namespace Tolvyn::Tourney::Server {

using namespace Tolvyn::Tourney::Data;
template <class T>
using Result = engine::Task<std::shared_ptr<T>>;
/// A recorded run as a JSON object, or none (sent as JSON null).
using ReplayJson = std::optional<nlohmann::ordered_json>;

/// Percent-encodes everything outside the unreserved set (A-Z a-z 0-9 - . _ ~).
std::string EscapePathSegment(const std::string& text);

class TournamentApiClient {
public:
    static inline const std::string SDKVersion = Tolvyn::Common::ArenaSDKVersion::VersionString;

    /// `baseUri` is scheme + "://" + host + "/".
    TournamentApiClient(std::string baseUri, std::shared_ptr<Tolvyn::Server::IHttpAdapter> adapter,
                        int timeout);

    std::shared_ptr<Tolvyn::Server::IHttpAdapter> HttpAdapter;
    int Timeout;

    Result<IApiTourneyList> getTourneyDetail(std::string authtoken, std::optional<std::string> UserLevel);
    Result<IAPIJoinTourney> JoinTourney(std::string authToken, std::string tourID);
    Result<IAPIJoinDuel> JoinDuel(std::string authToken, std::string duelID);
    Result<IApiPlayTourney> PlayTourney(std::string authToken, std::string tourID, std::string buy_type);
    Result<IApiSubmitScore> submitScore(std::string authToken, std::string LbID, int64_t score,
                                        std::string displayScore, ReplayJson replayData);
    /// Null when the reply does not read as its record.
    Result<IApiSubmitDuelScore> submitDuelScore(std::string authToken, std::string matchID, int64_t score,
                                                std::string displayScore, ReplayJson replayData);
    Result<IApiLeaderRecordList> getLeaderBoard(std::string authToken, std::string LbId);
    /// Null when the reply does not read as its record.
    Result<IAPICompTourneyList> getCompletedTourneyData(std::string authToken, std::string Cate);
    Result<IAPIClaimData> getClaimData(std::string authToken, std::string lbId);
    Result<IAPICreateFriendly> createFriendly(std::string authToken, std::string tourneyName, int attempts,
                                              int duration);
    Result<IAPIJoinFriendly> joinFriendly(std::string authToken, std::string code);
    Result<IAPIFriendlyTourneyList> getFriendlyDetails(std::string authToken);
    Result<IApiPlayFriendlyTourney> PlayFriendlyTourney(std::string authToken, std::string tourID);
    Result<IAPICurrencyList> getCurrencyData(std::string authToken);
    Result<IAPIUnclaimedRewards> UnclaimedRewards(std::string authToken);

    // Operations no flow of the client calls.
    engine::Task<void> HealthcheckAsync(std::string bearerToken);
    Result<IApiAccount> GetAccountAsync(std::string bearerToken);
    Result<Tolvyn::Common::IApiSession> SessionRefreshAsync(std::string basicAuthUsername,
                                                            std::string basicAuthPassword,
                                                            std::shared_ptr<ApiSessionRefreshRequest> body);
    engine::Task<void> SessionLogoutAsync(std::string bearerToken,
                                          std::shared_ptr<ApiSessionLogoutRequest> body);

    const std::optional<std::string>& userLevel() const { return _userLevel; }
    const std::string& baseUri() const { return _baseUri; }

private:
    Tolvyn::Server::HeaderMap headers(const std::string& token, const char* extraName = nullptr,
                                      const std::string& extraValue = {}) const;
    engine::Task<std::string> send(std::string method, std::string path, Tolvyn::Server::HeaderMap headers,
                                   std::optional<std::string> body);
    static std::string scoreBody(int64_t score, const std::string& displayScore, const ReplayJson& replay);

    std::string _baseUri;
    std::string appVersion;
    std::string _platform;
    std::optional<std::string> _userLevel = std::string();
};

}  // namespace Tolvyn::Tourney::Server
