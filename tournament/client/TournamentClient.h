/*
 * Gives callers one object over the request layer: each operation moves its arguments into the
 * matching TournamentApiClient call and returns that call's task, adding no coroutine of its own.
 * No request state is kept here; the user level used by joins lives in the TournamentApiClient.
 * GetTourneyList therefore comes before JoinTournament or JoinDuel when a level is to be sent.
 */
#pragma once
// The entry the communication controller holds: forwards every operation unchanged to
// TournamentApiClient and yields its result (a failure of the request is the failure of the
// operation).

#include <memory>

#include "tournament/client/CommonClient.h"
#include "tournament/client/TournamentApiClient.h"

namespace Tolvyn::Tourney::Server {

// Copies share one TournamentApiClient through the pointer, and with it the stored user level, the
// timeout and the adapter.
class TournamentClient {
public:
    /// Built from the base client's scheme and host (no port) with a new adapter.
    explicit TournamentClient(const Tolvyn::Common::CommonClient& baseClient);
    /// Over a given adapter (tests and tools).
    TournamentClient(const Tolvyn::Common::CommonClient& baseClient,
                     std::shared_ptr<Tolvyn::Server::IHttpAdapter> adapter);

    // UserLevel is remembered for later joins, not sent with this request; nullopt makes those
    // joins send null.
    Result<IApiTourneyList> GetTourneyList(std::string authToken, std::optional<std::string> UserLevel) {
        return _apiClient->getTourneyDetail(std::move(authToken), std::move(UserLevel));
    }
    // Also sends the level given to the latest GetTourneyList, which is why there is no level
    // parameter here.
    Result<IAPIJoinTourney> JoinTournament(std::string authToken, std::string TourneyId) {
        return _apiClient->JoinTourney(std::move(authToken), std::move(TourneyId));
    }
    // Takes its level from the latest GetTourneyList, as JoinTournament does.
    Result<IAPIJoinDuel> JoinDuel(std::string authToken, std::string DuelId) {
        return _apiClient->JoinDuel(std::move(authToken), std::move(DuelId));
    }
    // attemptType becomes the buy_type value of the request body.
    Result<IApiPlayTourney> PlayTourney(std::string authToken, std::string tourneyId,
                                        std::string attemptType) {
        return _apiClient->PlayTourney(std::move(authToken), std::move(tourneyId), std::move(attemptType));
    }
    // The tourneyID argument is received as LbID by submitScore and becomes the last part of the
    // request path.
    Result<IApiSubmitScore> SubmitScore(std::string authToken, std::string tourneyID, int64_t Score,
                                        std::string displayScore, ReplayJson replayData) {
        return _apiClient->submitScore(std::move(authToken), std::move(tourneyID), Score,
                                       std::move(displayScore), std::move(replayData));
    }
    // The result can be null even though the request succeeded, when the reply cannot be read;
    // test it before use.
    Result<IApiSubmitDuelScore> SubmitDuelScore(std::string authToken, std::string matchID, int64_t Score,
                                                std::string displayScore, ReplayJson replayData) {
        return _apiClient->submitDuelScore(std::move(authToken), std::move(matchID), Score,
                                           std::move(displayScore), std::move(replayData));
    }
    Result<IApiLeaderRecordList> getLeaderBoard(std::string authToken, std::string lbId) {
        return _apiClient->getLeaderBoard(std::move(authToken), std::move(lbId));
    }
    // Can yield null for an unreadable reply, like SubmitDuelScore. Cate is sent as the "category"
    // header, not in the address.
    Result<IAPICompTourneyList> getCompletedTourneyData(std::string authToken, std::string Cate) {
        return _apiClient->getCompletedTourneyData(std::move(authToken), std::move(Cate));
    }
    // This is a POST that claims the reward, not a plain query, despite the Get in its name.
    Result<IAPIClaimData> GetClaimData(std::string authToken, std::string lbId) {
        return _apiClient->getClaimData(std::move(authToken), std::move(lbId));
    }
    // Mind the order of the two int arguments: attempts first, then duration.
    Result<IAPICreateFriendly> CreateFriendly(std::string authToken, std::string tourneyName, int attempts,
                                              int duration) {
        return _apiClient->createFriendly(std::move(authToken), std::move(tourneyName), attempts, duration);
    }
    Result<IAPIJoinFriendly> JoinFriendly(std::string authToken, std::string code) {
        return _apiClient->joinFriendly(std::move(authToken), std::move(code));
    }
    // Requests the same address as GetTourneyList but reads another record, and does not change
    // the level used by joins.
    Result<IAPIFriendlyTourneyList> GetFriendlyDetails(std::string authToken) {
        return _apiClient->getFriendlyDetails(std::move(authToken));
    }
    // Unlike PlayTourney it takes no attempt type and sends no body.
    Result<IApiPlayFriendlyTourney> PlayFriendlyTourney(std::string authToken, std::string tourneyId) {
        return _apiClient->PlayFriendlyTourney(std::move(authToken), std::move(tourneyId));
    }
    Result<IAPICurrencyList> GetCurrencyData(std::string authToken) {
        return _apiClient->getCurrencyData(std::move(authToken));
    }
    Result<IAPIUnclaimedRewards> UnclaimedRewards(std::string authToken) {
        return _apiClient->UnclaimedRewards(std::move(authToken));
    }

    // The reference stays valid while this object or a copy of it lives. Changing its public
    // Timeout or HttpAdapter affects later requests of every copy.
    TournamentApiClient& apiClient() { return *_apiClient; }

private:
    std::shared_ptr<TournamentApiClient> _apiClient;
};

}  // namespace Tolvyn::Tourney::Server
