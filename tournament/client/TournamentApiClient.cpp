/*
 * Turns each service operation into one HTTP exchange: the operation builds headers and an
 * optional JSON body, send joins the path to the base address and calls the adapter, and the
 * awaited reply text is read into a record. The operations are coroutines that take their
 * arguments by value, so the strings stay alive across the wait. The user level is state shared
 * between calls: getTourneyDetail stores it and the two joins send it, so the list is fetched
 * first when a join has to carry a level. Request failures reach the awaiting caller, while two
 * operations turn an unreadable reply into null.
 */
#include "tournament/client/TournamentApiClient.h"

#include <stdexcept>

#include "platform/core/Application.h"
#include "tournament/client/CommonAPIClient.h"
#include "tournament/client/Debug.h"
#include "tournament/client/SecretMask.h"

namespace Tolvyn::Tourney::Server {

using Tolvyn::Common::Debug;
using Tolvyn::Common::JsonText;
using Tolvyn::Server::HeaderMap;

// Works on bytes, not characters, so each byte of a multi-byte UTF-8 character gets its own
// escape. Encoding the slash keeps an id inside one path segment: "a/b" becomes "a%2Fb".
std::string EscapePathSegment(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The unsigned type matters: a negative char would make the shift below index outside the hex
    // table.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High four bits first, then the low four: a space is 0x20 and gives "%20".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {
// Standard padded base64, needed for the Basic credentials of SessionRefreshAsync. Three bytes
// become four characters and a shorter tail is filled up with "=": "Man" gives "TWFu", "Ma" gives
// "TWE=", "M" gives "TQ==", and empty input gives empty output.
std::string base64(const std::string& in) {
    static const char tbl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs of fewer than two
    // bytes.
    for (; i + 2 < in.size(); i += 3) {
        // The casts keep bytes above 127 from being sign-extended, which would set the higher bits
        // of v and spoil the other characters of the group.
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                           (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        out += tbl[(v >> 18) & 63];
        out += tbl[(v >> 12) & 63];
        out += tbl[(v >> 6) & 63];
        out += tbl[v & 63];
    }
    // After the loop i is a multiple of three, so zero, one or two bytes remain. One byte gives 8
    // bits: six in the first character, two in the second, the rest zero.
    if (i + 1 == in.size()) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16;
        out += tbl[(v >> 18) & 63];
        out += tbl[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        // Two bytes give 16 bits, spread over three characters as 6, 6 and 4, with one pad
        // character.
        const unsigned v =
            (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
        out += tbl[(v >> 18) & 63];
        out += tbl[(v >> 12) & 63];
        out += tbl[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// An absent level becomes JSON null, so the key is still sent. Both branches spell out the JSON
// type because the conditional needs one common type.
nlohmann::ordered_json levelValue(const std::optional<std::string>& level) {
    return level ? nlohmann::ordered_json(*level) : nlohmann::ordered_json(nullptr);
}
}  // namespace

// The adapter must not be null: send calls it without a check.
TournamentApiClient::TournamentApiClient(std::string baseUri,
                                         std::shared_ptr<Tolvyn::Server::IHttpAdapter> adapter, int timeout)
    : HttpAdapter(std::move(adapter)), Timeout(timeout), _baseUri(std::move(baseUri)) {
    // Version and platform are read once here, so later requests repeat these values without
    // asking the engine again.
    appVersion = engine::Application::version();
    _platform = engine::Application::platformName();
}

// The same token goes out twice, as the bearer credential and as the userid. Whether the extra
// header is added depends on its name alone: a null name leaves four headers, while an empty value
// under a given name is still sent.
HeaderMap TournamentApiClient::headers(const std::string& token, const char* extraName,
                                       const std::string& extraValue) const {
    HeaderMap h;
    h.reserve(5);
    h.emplace_back("Authorization", "Bearer " + token);
    h.emplace_back("userid", token);
    if (extraName) h.emplace_back(extraName, extraValue);
    h.emplace_back("version", appVersion);
    h.emplace_back("platform", _platform);
    return h;
}

// Not a coroutine itself: it returns the adapter's task, so a failed transfer surfaces at the
// co_await in the calling operation. A body of nullopt means that none is given to the adapter.
engine::Task<std::string> TournamentApiClient::send(std::string method, std::string path, HeaderMap h,
                                                    std::optional<std::string> body) {
    return HttpAdapter->SendAsync(std::move(method), Tolvyn::Common::ComposeAddress(_baseUri, path),
                                  std::move(h), std::move(body), Timeout);
}

// The score is written as text, which spares 64-bit values the rounding of JSON readers that hold
// numbers as doubles. Score 1500 with display text "1,500" and no replay gives score "1500",
// displayscore "1,500" and replay_data null. The ordered JSON type keeps the keys in the order
// they are added here.
std::string TournamentApiClient::scoreBody(int64_t score, const std::string& displayScore,
                                           const ReplayJson& replay) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["score"] = std::to_string(score);
    body["displayscore"] = displayScore;
    body["replay_data"] = replay ? *replay : nlohmann::ordered_json(nullptr);
    return JsonText(body);
}

Result<IApiTourneyList> TournamentApiClient::getTourneyDetail(std::string authtoken,
                                                              std::optional<std::string> UserLevel) {
    // The level is not part of this request; it is kept for JoinTourney and JoinDuel. It is stored
    // before the request, so it stays even when the request fails, and nullopt replaces an earlier
    // level.
    _userLevel = UserLevel;
    std::string reply = co_await send("GET", "/v1/gettournamentdetails", headers(authtoken), std::nullopt);
    co_return Wire::Read<ApiTourneyList>(reply);
}

// Sends the level from the latest getTourneyDetail. Before the first such call the stored level is
// an empty string, not null.
Result<IAPIJoinTourney> TournamentApiClient::JoinTourney(std::string authToken, std::string tourID) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["user_level"] = levelValue(_userLevel);
    std::string reply = co_await send("POST", "/v1/jointournament/" + EscapePathSegment(tourID),
                                      headers(authToken), JsonText(body));
    co_return Wire::Read<APIJoinTourney>(reply);
}

Result<IAPIJoinDuel> TournamentApiClient::JoinDuel(std::string authToken, std::string duelID) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["user_level"] = levelValue(_userLevel);
    std::string reply = co_await send("POST", "/v1/joinduel/" + EscapePathSegment(duelID), headers(authToken),
                                      JsonText(body));
    // The guard spares masking and building the text when debug logging is off; the reply itself
    // is logged only in masked form.
    if (Debug::DebugEnabled()) Debug::Log("Content from JoinDuel -> " + Tolvyn::Common::MaskSecrets(reply));
    co_return Wire::Read<APIJoinDuel>(reply);
}

// buy_type is passed on as given, with no check of its value here.
Result<IApiPlayTourney> TournamentApiClient::PlayTourney(std::string authToken, std::string tourID,
                                                         std::string buy_type) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["buy_type"] = buy_type;
    std::string reply = co_await send("POST", "/v1/playtournament/" + EscapePathSegment(tourID),
                                      headers(authToken), JsonText(body));
    co_return Wire::Read<ApiPlayTourney>(reply);
}

// A reply that cannot be read raises out of this operation, unlike in submitDuelScore, where it
// gives null.
Result<IApiSubmitScore> TournamentApiClient::submitScore(std::string authToken, std::string LbID,
                                                         int64_t score, std::string displayScore,
                                                         ReplayJson replayData) {
    std::string reply = co_await send("POST", "/v1/submitscore/" + EscapePathSegment(LbID),
                                      headers(authToken), scoreBody(score, displayScore, replayData));
    co_return Wire::Read<ApiSubmitScore>(reply);
}

Result<IApiSubmitDuelScore> TournamentApiClient::submitDuelScore(std::string authToken, std::string matchID,
                                                                 int64_t score, std::string displayScore,
                                                                 ReplayJson replayData) {
    // Writes the mask itself, never the token, so the log shows just that the call was made.
    Debug::Log(std::string("userid : ") + Tolvyn::Common::kSecretMask);
    std::string reply = co_await send("POST", "/v1/submitduelscore/" + EscapePathSegment(matchID),
                                      headers(authToken), scoreBody(score, displayScore, replayData));
    // The request is awaited before this block, so its failures still reach the caller and just
    // reading errors are caught. Null therefore means that a reply arrived but could not be read,
    // not that the score was never sent.
    try {
        co_return Wire::Read<ApiSubmitDuelScore>(reply);
    } catch (const std::exception& e) {
        Debug::Log(std::string("Inside Parsing Duel result data : ") + e.what());
    }
    co_return nullptr;
}

// The id travels twice: percent-encoded in the path and unchanged in the LeaderBoardId header.
Result<IApiLeaderRecordList> TournamentApiClient::getLeaderBoard(std::string authToken, std::string LbId) {
    std::string reply = co_await send("GET", "/v1/leaderboard/" + EscapePathSegment(LbId),
                                      headers(authToken, "LeaderBoardId", LbId), std::nullopt);
    co_return Wire::Read<ApiLeaderRecordList>(reply);
}

Result<IAPICompTourneyList> TournamentApiClient::getCompletedTourneyData(std::string authToken,
                                                                         std::string Cate) {
    std::string reply =
        co_await send("GET", "/v1/completedtournaments", headers(authToken, "category", Cate), std::nullopt);
    // As in submitDuelScore, only reading is guarded: an unreadable reply is logged as an error
    // and yields null, while a failed request still raises.
    try {
        co_return Wire::Read<APICompTourneyList>(reply);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("getCompletedTourneyData data parsing exception :  ") + e.what());
    }
    co_return nullptr;
}

// A POST without a body; the id in the path and in the header is all that names the reward to
// claim.
Result<IAPIClaimData> TournamentApiClient::getClaimData(std::string authToken, std::string lbId) {
    std::string reply = co_await send("POST", "/v1/claimreward/" + EscapePathSegment(lbId),
                                      headers(authToken, "LeaderBoardId", lbId), std::nullopt);
    co_return Wire::Read<APIClaimData>(reply);
}

// Attempts come before duration in the parameters but after it in the body. Both are int, so the
// compiler will not notice swapped arguments.
Result<IAPICreateFriendly> TournamentApiClient::createFriendly(std::string authToken, std::string tourneyName,
                                                               int attempts, int duration) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["name"] = tourneyName;
    body["duration"] = duration;
    body["attempts"] = attempts;
    std::string reply = co_await send("POST", "/v1/createtournament", headers(authToken), JsonText(body));
    co_return Wire::Read<APICreateFriendly>(reply);
}

// The code goes into the JSON body, not into the path, so it needs no percent-encoding.
Result<IAPIJoinFriendly> TournamentApiClient::joinFriendly(std::string authToken, std::string code) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["code"] = code;
    std::string reply =
        co_await send("POST", "/v1/joinprivatetournament", headers(authToken), JsonText(body));
    co_return Wire::Read<APIJoinFriendly>(reply);
}

// Sends the same request as getTourneyDetail but reads the reply into a different record, and
// leaves the stored user level alone.
Result<IAPIFriendlyTourneyList> TournamentApiClient::getFriendlyDetails(std::string authToken) {
    std::string reply = co_await send("GET", "/v1/gettournamentdetails", headers(authToken), std::nullopt);
    co_return Wire::Read<APIFriendlyTourneyList>(reply);
}

// Uses the address of PlayTourney without a body, so no buy_type is sent.
Result<IApiPlayFriendlyTourney> TournamentApiClient::PlayFriendlyTourney(std::string authToken,
                                                                         std::string tourID) {
    std::string reply = co_await send("POST", "/v1/playtournament/" + EscapePathSegment(tourID),
                                      headers(authToken), std::nullopt);
    co_return Wire::Read<ApiPlayFriendlyTourney>(reply);
}

Result<IAPICurrencyList> TournamentApiClient::getCurrencyData(std::string authToken) {
    std::string reply = co_await send("GET", "/v1/getcurrencylist", headers(authToken), std::nullopt);
    co_return Wire::Read<APICurrencyList>(reply);
}

Result<IAPIUnclaimedRewards> TournamentApiClient::UnclaimedRewards(std::string authToken) {
    std::string reply = co_await send("GET", "/v1/unclaimedrewards", headers(authToken), std::nullopt);
    co_return Wire::Read<APIUnclaimedRewards>(reply);
}

// Builds its own header list with just the bearer token, leaving out userid, version and platform.
// The reply text is dropped: finishing without an exception is the whole result.
engine::Task<void> TournamentApiClient::HealthcheckAsync(std::string bearerToken) {
    HeaderMap h;
    h.emplace_back("Authorization", "Bearer " + bearerToken);
    co_await send("GET", "/healthcheck", std::move(h), std::nullopt);
}

// Like HealthcheckAsync, sends the bearer token as its only header.
Result<IApiAccount> TournamentApiClient::GetAccountAsync(std::string bearerToken) {
    HeaderMap h;
    h.emplace_back("Authorization", "Bearer " + bearerToken);
    std::string reply = co_await send("GET", "/v2/account", std::move(h), std::nullopt);
    co_return Wire::Read<ApiAccount>(reply);
}

Result<Tolvyn::Common::IApiSession> TournamentApiClient::SessionRefreshAsync(
    std::string user, std::string password, std::shared_ptr<ApiSessionRefreshRequest> body) {
    // The check runs inside the coroutine, so the exception is delivered through the task and seen
    // when it is awaited.
    if (!body) throw std::invalid_argument("'body' is required but was null.");
    HeaderMap h;
    // Basic authentication encodes user and password joined by a colon: "user" and "pass" give
    // "dXNlcjpwYXNz". The receiver splits at the first colon, so the user part must not contain
    // one.
    h.emplace_back("Authorization", "Basic " + base64(user + ":" + password));
    std::string reply =
        co_await send("POST", "/v1/account/session/refresh", std::move(h), JsonText(Wire::Write(*body)));
    co_return Wire::Read<Tolvyn::Common::ApiSession>(reply);
}

// Needs a body, as SessionRefreshAsync does, but authorizes with the bearer token. The reply is
// ignored, so a failure shows only as an exception.
engine::Task<void> TournamentApiClient::SessionLogoutAsync(std::string bearerToken,
                                                           std::shared_ptr<ApiSessionLogoutRequest> body) {
    if (!body) throw std::invalid_argument("'body' is required but was null.");
    HeaderMap h;
    h.emplace_back("Authorization", "Bearer " + bearerToken);
    co_await send("POST", "/v1/session/logout", std::move(h), JsonText(Wire::Write(*body)));
}

}  // namespace Tolvyn::Tourney::Server
