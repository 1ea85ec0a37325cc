#pragma once
// The asynchronous bridge from the tournament screens to the service. Every operation:
//  1. without network reachability opens the no-network dialogue and ends (no handler called);
//  2. without a session (or with an empty token) waits for one re-authentication; a failed one
//     ends the operation silently;
//  3. sends the request with the session's token and waits for the reply without blocking;
//  4. calls the success handler with the reply (a missing handler is fine);
//  5. a TolvynException (from the request or thrown by the success handler) is logged and its
//     code and message go to the error handler (when given);
//  6. any other failure (transport failure, time-out, a reply that does not read) ends the
//     operation with no handler called and nothing shown.
// Handlers run on the game thread, in the frame's network step. The returned task may be
// ignored. One shared instance; Init must run before the first operation.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/SingletonHolder.h"
#include "platform/net/Task.h"
#include "tournament/client/TournamentClient.h"
#include "tournament/connector/ReplayData.h"

namespace Tolvyn::Common {
class CommonClient;
}

namespace Tolvyn::Tourney::Connector {

class CommunicationController : public engine::SingletonHolder<CommunicationController> {
public:
    static constexpr const char* FullTypeName = "Tolvyn.Tourney.Connector.CommunicationController";

    template <class Reply>
    using OnSuccess = std::function<void(std::shared_ptr<Reply>)>;
    using OnError = std::function<void(int, std::string)>;
    using Op = engine::Task<void>;
    using TournamentClient = Tolvyn::Tourney::Server::TournamentClient;

    std::shared_ptr<TournamentClient> _client;

    /// Builds the tournament client from the session's common client.
    void Init(const Tolvyn::Common::CommonClient* baseClient);

    Op GetTourneydetail(OnSuccess<Data::IApiTourneyList> ok, OnError err);
    Op JoinTourney(std::string tourneyId, OnSuccess<Data::IAPIJoinTourney> ok, OnError err);
    Op JoinDuel(std::string tourneyId, OnSuccess<Data::IAPIJoinDuel> ok, OnError err);
    Op PlayTourney(std::string tourneyId, std::string attemptType, OnSuccess<Data::IApiPlayTourney> ok,
                   OnError err);
    Op SubmitScore(std::string LbID, std::int64_t score, std::string displayScore,
                   OnSuccess<Data::IApiSubmitScore> ok, OnError err,
                   std::shared_ptr<ReplayData> replayData = nullptr);
    Op SubmitDuelScore(std::string matchID, std::int64_t score, std::string displayScore,
                       OnSuccess<Data::IApiSubmitDuelScore> ok, OnError err,
                       std::shared_ptr<ReplayData> replayData = nullptr);
    Op GetLeaderBoard(std::string LBId, OnSuccess<Data::IApiLeaderRecordList> ok, OnError err);
    Op GetCompletedTourneyData(std::string Cate, OnSuccess<Data::IAPICompTourneyList> ok, OnError err);
    Op GetClaim(std::string LBId, OnSuccess<Data::IAPIClaimData> ok, OnError err);
    Op CreateFriendly(std::string tourneyName, int attempts, int duration,
                      OnSuccess<Data::IAPICreateFriendly> ok, OnError err);
    Op JoinFriendly(std::string code, OnSuccess<Data::IAPIJoinFriendly> ok, OnError err);
    Op GetFriendlyDetails(OnSuccess<Data::IAPIFriendlyTourneyList> ok, OnError err);
    Op PlayFriendlyTourney(std::string tourneyId, OnSuccess<Data::IApiPlayFriendlyTourney> ok, OnError err);
    Op GetCurrencyData(OnSuccess<Data::IAPICurrencyList> ok, OnError err);
    Op UnclaimedRewards(OnSuccess<Data::IAPIUnclaimedRewards> ok, OnError err);

    /// The session's player id, or none without a session.
    std::optional<std::string> getMyuserId() const;
    /// The session token, or empty without a session.
    std::string getAuthToken() const;
    /// Opens the "Server Error" dialogue about the missing internet connection.
    void ShowNoNetworkDialogue();

private:
    template <class Reply>
    using Send =
        std::function<engine::Task<std::shared_ptr<Reply>>(TournamentClient&, const std::string& token)>;
    template <class Reply>
    Op run(const char* operation, Send<Reply> send, OnSuccess<Reply> ok, OnError err);
};

}  // namespace Tolvyn::Tourney::Connector
