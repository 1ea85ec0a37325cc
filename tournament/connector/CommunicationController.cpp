/*
 * Sends every tournament request through one coroutine, run, which checks the network, renews a
 * missing session, fetches the token, awaits the reply and picks the handler to call. The public
 * operations only bind their arguments into a small function that names the client call, then give
 * it to run with the two handlers. They share the client built by Init and the session held by
 * TolvynController. Since the bound function runs only after those checks, arguments are captured
 * by value and the token is supplied at the last moment.
 */
#include "tournament/connector/CommunicationController.h"

#include <stdexcept>

#include "tournament/client/CommonClient.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TolvynException.h"
#include "tournament/connector/IPanelNavigation.h"

namespace Tolvyn::Tourney::Connector {

using Tolvyn::Common::Debug;
using Tolvyn::Common::TolvynController;
using Tolvyn::Server::TolvynException;
using namespace Tolvyn::Tourney::Data;
using Tolvyn::Tourney::Server::ReplayJson;

namespace {
// Keeps a missing replay distinct from an empty one: null becomes an absent value rather than an
// empty document.
ReplayJson replayJson(const std::shared_ptr<ReplayData>& replay) {
    if (!replay) return std::nullopt;
    return replay->ToJson();
}
}  // namespace

// May be called again: the new client replaces the old one for later operations, while those
// already running keep the client they started with. A null argument is logged and leaves the
// current client in place.
void CommunicationController::Init(const Tolvyn::Common::CommonClient* baseClient) {
    if (!baseClient) {
        Debug::LogError("CommunicationController.Init: the session has no common client");
        return;
    }
    _client = std::make_shared<TournamentClient>(*baseClient);
}

// The function and both handlers are taken by value, so they live in the coroutine until it ends.
// The operation name is a bare pointer and must outlive the request, which the string literals
// passed here do. After the first suspension nothing touches a member of this object, so the
// request does not depend on it any longer.
template <class Reply>
CommunicationController::Op CommunicationController::run(const char* operation, Send<Reply> send,
                                                         OnSuccess<Reply> ok, OnError err) {
    // Checked first, so an offline call shows the dialogue whatever the state of the client or
    // session, and no time is spent on a refresh that cannot succeed.
    if (!TolvynController::CheckForNetwork()) {
        ShowNoNetworkDialogue();
        co_return;
    }
    // Held by the routine: the request finishes even when the controller goes away meanwhile.
    std::shared_ptr<TournamentClient> client = _client;
    // A missing Init is a mistake in the calling order, not an answer from the service, so it is
    // thrown and not given to the error handler.
    if (!client) throw std::logic_error(std::string(operation) + " was called before Init");
    // One refresh at most is awaited for each operation. If it fails, the reason is logged and the
    // request is not sent; neither handler is called, so a screen that shows a waiting state gets
    // no signal from here.
    if (!TolvynController::ChechkForSession()) {
        try {
            co_await TolvynController::Instance().RefreshSession();
        } catch (const std::exception& e) {
            Debug::Log(std::string(operation) + ": the session could not be refreshed: " + e.what());
            co_return;
        }
    }
    // Looked up anew because the refresh may have taken several frames, in which the controller or
    // its session can disappear. Either one missing ends the operation quietly.
    TolvynController* controller = TolvynController::Existing();
    if (!controller || !controller->CurrentSession) co_return;
    // Kept as a local copy: the request receives it by reference and may still read it while
    // suspended, even if the session is replaced meanwhile.
    const std::string token = controller->CurrentSession->Token();
    // Carries the service error out of the catch block. The error handler then runs outside the
    // try, so an exception it throws is not caught here and cannot lead to a second call of the
    // handler.
    std::optional<TolvynException> failure;
    try {
        std::shared_ptr<Reply> reply = co_await send(*client, token);
        // Two requests yield no reply when theirs does not read; like any unreadable reply, that
        // ends the operation without a handler.
        if (!reply) {
            Debug::Log(std::string(operation) + " ended without a reply: the reply does not read");
            co_return;
        }
        // Inside the try on purpose: a TolvynException thrown while the success handler works on
        // the reply is treated like a refusal by the service. Both handlers can therefore run for
        // one request, the success handler first and only in part.
        if (ok) ok(std::move(reply));
    } catch (const TolvynException& e) {
        failure = e;
    } catch (const std::exception& e) {
        // Transport failures, and other exceptions thrown by the success handler, are logged and
        // passed on to the task. The error handler is not told, since there is no service code to
        // give it.
        Debug::Log(std::string(operation) + " ended without a reply: " + e.what());
        throw;
    }
    if (!failure) co_return;
    Debug::LogError("Exception caught Hit >>>> Message : " + std::string(failure->what()) +
                    " errorCode : " + std::to_string(failure->ErrorCode) + "  StackTrace : " + operation);
    // Reached only for a service error. A missing handler is allowed, as the failure has already
    // been logged.
    if (err) err(failure->ErrorCode, failure->ErrorMsg);
}

// The user level is read when the request is sent, not when this is called. If OpenArenaUI changes
// it during a session refresh, the list is requested for the new level.
CommunicationController::Op CommunicationController::GetTourneydetail(OnSuccess<IApiTourneyList> ok,
                                                                      OnError err) {
    return run<IApiTourneyList>(
        "GetTourneydetail",
        [](TournamentClient& c, const std::string& t) {
            return c.GetTourneyList(t, TolvynController::Instance().UserLevel);
        },
        std::move(ok), std::move(err));
}

// The id is copied into the bound function, because the caller's string may be gone by the time a
// session refresh has finished.
CommunicationController::Op CommunicationController::JoinTourney(std::string id,
                                                                 OnSuccess<IAPIJoinTourney> ok, OnError err) {
    return run<IAPIJoinTourney>(
        "JoinTourney", [id](TournamentClient& c, const std::string& t) { return c.JoinTournament(t, id); },
        std::move(ok), std::move(err));
}

CommunicationController::Op CommunicationController::JoinDuel(std::string id, OnSuccess<IAPIJoinDuel> ok,
                                                              OnError err) {
    return run<IAPIJoinDuel>(
        "JoinDuel", [id](TournamentClient& c, const std::string& t) { return c.JoinDuel(t, id); },
        std::move(ok), std::move(err));
}

// The attempt type is forwarded as given; no value is checked here, so a wrong one surfaces only
// through the service's answer.
CommunicationController::Op CommunicationController::PlayTourney(std::string id, std::string attemptType,
                                                                 OnSuccess<IApiPlayTourney> ok, OnError err) {
    return run<IApiPlayTourney>(
        "PlayTourney",
        [id, attemptType](TournamentClient& c, const std::string& t) {
            return c.PlayTourney(t, id, attemptType);
        },
        std::move(ok), std::move(err));
}

// The replay is turned into its request form before run begins. Changes made to the recording
// while the request waits for a session therefore do not reach the submitted score. Without a
// replay the score is sent alone.
CommunicationController::Op CommunicationController::SubmitScore(std::string lbId, std::int64_t score,
                                                                 std::string displayScore,
                                                                 OnSuccess<IApiSubmitScore> ok, OnError err,
                                                                 std::shared_ptr<ReplayData> replay) {
    ReplayJson body = replayJson(replay);
    return run<IApiSubmitScore>(
        "SubmitScore",
        [lbId, score, displayScore, body](TournamentClient& c, const std::string& t) {
            return c.SubmitScore(t, lbId, score, displayScore, body);
        },
        std::move(ok), std::move(err));
}

// Works like SubmitScore but identifies the run by its match rather than by a leaderboard. The
// replay is again converted up front, so score and recording belong to the same moment.
CommunicationController::Op CommunicationController::SubmitDuelScore(std::string matchID, std::int64_t score,
                                                                     std::string displayScore,
                                                                     OnSuccess<IApiSubmitDuelScore> ok,
                                                                     OnError err,
                                                                     std::shared_ptr<ReplayData> replay) {
    ReplayJson body = replayJson(replay);
    return run<IApiSubmitDuelScore>(
        "SubmitDuelScore",
        [matchID, score, displayScore, body](TournamentClient& c, const std::string& t) {
            return c.SubmitDuelScore(t, matchID, score, displayScore, body);
        },
        std::move(ok), std::move(err));
}

CommunicationController::Op CommunicationController::GetLeaderBoard(std::string lbId,
                                                                    OnSuccess<IApiLeaderRecordList> ok,
                                                                    OnError err) {
    return run<IApiLeaderRecordList>(
        "GetLeaderBoard",
        [lbId](TournamentClient& c, const std::string& t) { return c.getLeaderBoard(t, lbId); },
        std::move(ok), std::move(err));
}

// The category selects which finished tournaments are returned and is passed on unchecked.
CommunicationController::Op CommunicationController::GetCompletedTourneyData(
    std::string cate, OnSuccess<IAPICompTourneyList> ok, OnError err) {
    return run<IAPICompTourneyList>(
        "GetCompletedTourneyData",
        [cate](TournamentClient& c, const std::string& t) { return c.getCompletedTourneyData(t, cate); },
        std::move(ok), std::move(err));
}

CommunicationController::Op CommunicationController::GetClaim(std::string lbId, OnSuccess<IAPIClaimData> ok,
                                                              OnError err) {
    return run<IAPIClaimData>(
        "GetClaim", [lbId](TournamentClient& c, const std::string& t) { return c.GetClaimData(t, lbId); },
        std::move(ok), std::move(err));
}

// Attempts and duration go to the service without a range check, so a caller must not count on
// zero or negative values being caught before sending.
CommunicationController::Op CommunicationController::CreateFriendly(std::string name, int attempts,
                                                                    int duration,
                                                                    OnSuccess<IAPICreateFriendly> ok,
                                                                    OnError err) {
    return run<IAPICreateFriendly>(
        "CreateFriendly",
        [name, attempts, duration](TournamentClient& c, const std::string& t) {
            return c.CreateFriendly(t, name, attempts, duration);
        },
        std::move(ok), std::move(err));
}

// An unknown or mistyped code is not detected locally; if the service refuses it with a
// TolvynException, the refusal arrives in the error handler.
CommunicationController::Op CommunicationController::JoinFriendly(std::string code,
                                                                  OnSuccess<IAPIJoinFriendly> ok,
                                                                  OnError err) {
    return run<IAPIJoinFriendly>(
        "JoinFriendly", [code](TournamentClient& c, const std::string& t) { return c.JoinFriendly(t, code); },
        std::move(ok), std::move(err));
}

// Needs no argument besides the token, so the player is identified by the session alone. The bound
// function captures nothing.
CommunicationController::Op CommunicationController::GetFriendlyDetails(OnSuccess<IAPIFriendlyTourneyList> ok,
                                                                        OnError err) {
    return run<IAPIFriendlyTourneyList>(
        "GetFriendlyDetails",
        [](TournamentClient& c, const std::string& t) { return c.GetFriendlyDetails(t); }, std::move(ok),
        std::move(err));
}

CommunicationController::Op CommunicationController::PlayFriendlyTourney(
    std::string id, OnSuccess<IApiPlayFriendlyTourney> ok, OnError err) {
    return run<IApiPlayFriendlyTourney>(
        "PlayFriendlyTourney",
        [id](TournamentClient& c, const std::string& t) { return c.PlayFriendlyTourney(t, id); },
        std::move(ok), std::move(err));
}

// Sends only the token and hands the list to the handler; no balance is stored here, so updating
// any is up to that handler.
CommunicationController::Op CommunicationController::GetCurrencyData(OnSuccess<IAPICurrencyList> ok,
                                                                     OnError err) {
    return run<IAPICurrencyList>(
        "GetCurrencyData", [](TournamentClient& c, const std::string& t) { return c.GetCurrencyData(t); },
        std::move(ok), std::move(err));
}

CommunicationController::Op CommunicationController::UnclaimedRewards(OnSuccess<IAPIUnclaimedRewards> ok,
                                                                      OnError err) {
    return run<IAPIUnclaimedRewards>(
        "UnclaimedRewards", [](TournamentClient& c, const std::string& t) { return c.UnclaimedRewards(t); },
        std::move(ok), std::move(err));
}

// Handles a missing controller, so it can be asked before the start or during shutdown. No
// controller and no id both come back as an absent value.
std::optional<std::string> CommunicationController::getMyuserId() const {
    TolvynController* c = TolvynController::Existing();
    return c ? c->getMyuserId() : std::nullopt;
}

// An empty string covers the missing controller as well, so callers must test for it before using
// the result as a token.
std::string CommunicationController::getAuthToken() const {
    TolvynController* c = TolvynController::Existing();
    return c ? c->getAuthToken() : std::string();
}

// Called by run before its first suspension, while this object is certainly still there. Without
// installed screens the log line is the only sign, and the operation ends just the same.
void CommunicationController::ShowNoNetworkDialogue() {
    IPanelNavigation* screens = PanelNavigation::Get();
    if (!screens) {
        Debug::LogError("No internet connection, and no tournament screens to say so");
        return;
    }
    // The texts travel as metadata under fixed keys, which must match the ones the dialogue reads.
    // Only one button is named, so the player is offered the way home and no retry.
    screens->ShowPanel(
        Panels::DialoguePanel, Panels::None,
        {{"Header", "Server Error"},
         {"DialogBody",
          "You don't have active internet connection. Please check your internet connection and "
          "try again."},
         {"Btn1Name", "Home"}},
        false, false);
}

}  // namespace Tolvyn::Tourney::Connector
