// tourney-cli: a command-line client of the tournament service over the real client stack.
// It authenticates (StartSession), runs one operation and prints the reply record as JSON.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/TransportError.h"
#include "tournament/client/SecretMask.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TolvynException.h"
#include "tournament/client/TolvynSDKParams.h"
#include "tournament/client/TolvynSettings.h"
#include "tournament/client/TournamentClient.h"

using namespace Tolvyn;
using namespace Tolvyn::Tourney::Data;
using Tolvyn::Tourney::Server::TournamentClient;

namespace {

// These values are the process exit codes promised in kHelp, so scripts may depend on them. Change
// both together.
constexpr int kExitOk = 0, kExitUsage = 1, kExitService = 2, kExitTransport = 3, kExitNoSession = 4,
              kExitMalformed = 5;

// Printed in full for --help, on standard output, and after most usage errors, on standard error.
// The command list here is plain text and has to be kept in step with `known` and the branches in
// main.
const char* kHelp =
    R"(usage: tourney-cli [--config FILE] [--scheme S] [--host H] [--game-id G] [--app-secret S]
                   [--user-id U] [--user-name N] [--log-level L] [--timeout SECONDS] COMMAND [ARGS]

Authenticates with the tournament service, runs one command and prints the reply record as
JSON (wire keys) on standard output.

commands:
  authenticate                      start a session and print it (secrets masked)
  list [LEVEL]                      tournaments, duels and private tournaments
  join ID                           join a tournament
  join-duel ID                      join a duel
  play ID [free|adv]                start an attempt (default free)
  play-friendly ID                  start a friendly attempt
  submit LBID SCORE [DISPLAY] [--replay FILE]        submit a tournament score
  submit-duel MATCHID SCORE [DISPLAY] [--replay FILE] submit a duel score
  leaderboard LBID                  a leaderboard
  completed CATE                    completed tournaments (1 tournaments, 2 duels, 3 friendly)
  claim LBID|all                    claim a reward, or all unclaimed ones
  create-friendly NAME ATTEMPTS HOURS   create a friendly tournament
  join-friendly CODE                join a friendly tournament by code
  friendly-details                  friendly tournament details
  currencies                        the currency list
  unclaimed                         unclaimed rewards
  update-profile NAME GROUP INDEX   set the player's name and avatar (GROUP robot|human)

settings: the "tournament" section of the JSON config file (gameID, AppSecret, LogLevel,
ActiveTheme, advertisingID, scheme, host, userID, userName), then the environment variable
TOURNEY_APP_SECRET, then the flags. --log-level takes Debug, Info, Warning, Error, All, None.
--timeout sets the per-request time-out (default 15 s; the client-wide limit of 20 s stays).

exit codes:
  0  success: the reply record on standard output
  1  bad usage or settings
  2  the service reported an error: "error CODE: MESSAGE" on standard error
  3  transport failure or time-out
  4  no session (authentication failed or no network)
  5  a reply that does not read as its record
)";

// Strips the port before comparing. "localhost:8100" is cut at the first colon; "[::1]:8100" has
// its bracket at index 4, so three characters from index 1 give "::1". An IPv6 address needs its
// brackets, because the other branch would cut it at its first colon. An empty host is not
// loopback.
bool isLoopbackHost(const std::string& hostAndPort) {
    std::string host = hostAndPort;
    if (!host.empty() && host[0] == '[')
        host = host.substr(1, host.find(']') - 1);  // "[::1]:8100"
    else
        host = host.substr(0, host.find(':'));
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// Drives the engine by hand until the task is ready, since this program has no other frame loop.
// True means only that the task ended, possibly with a failure, so callers still have to look at
// failed(). False means the cap ran out with the task still pending.
template <class T>
bool runToCompletion(engine::Engine& e, const engine::Task<T>& t, double capSeconds = 30) {
    // The steady clock keeps both the cap and the frame times right if the system time is changed
    // during the wait.
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (!t.ready()) {
        const auto now = std::chrono::steady_clock::now();
        if (now - start > std::chrono::duration<double>(capSeconds)) return false;
        // Each frame is given the real time since the previous one, so engine time keeps pace with
        // the clock. The first frame gets almost zero.
        e.Frame(std::chrono::duration<double>(now - last).count());
        last = now;
        // The short sleep keeps the wait from using a full core; it is skipped once the frame has
        // finished the task.
        if (!t.ready()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Record is the concrete type to write, while the task delivers an interface pointer. The cast is
// to a reference, so a reply of another type throws std::bad_cast instead of giving a null
// pointer. An empty pointer prints as the JSON word null.
template <class Record, class Interface>
std::string recordJson(const std::shared_ptr<Interface>& r) {
    if (!r) return "null";
    return Common::JsonText(Wire::Write(dynamic_cast<const Record&>(*r)));
}

struct Failure {
    int code;
};

// Rethrows the stored exception so that the catch clauses can sort it by type into an exit code.
// The specific types must stay ahead of std::exception, which would otherwise take those derived
// from it. An exception not named here counts as a malformed reply.
int reportFailure(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const Server::TolvynException& t) {
        std::cerr << "error " << t.ErrorCode << ": " << t.ErrorMsg << "\n";
        return kExitService;
    } catch (const engine::TransportError& t) {
        std::cerr << "transport error: " << t.what() << "\n";
        return kExitTransport;
    } catch (const Wire::WireFormatError& t) {
        std::cerr << "malformed reply: " << t.what() << "\n";
        return kExitMalformed;
    } catch (const nlohmann::json::exception& t) {
        std::cerr << "malformed reply: " << t.what() << "\n";
        return kExitMalformed;
    } catch (const std::exception& t) {
        std::cerr << "failure: " << t.what() << "\n";
        return kExitMalformed;
    }
}

// Common end of the commands that send a request: wait, then print either the reply or the error.
// Only the reply goes to standard output, so a caller can parse that stream when the exit code is
// 0.
template <class Record, class Interface>
int finish(engine::Engine& e, const engine::Task<std::shared_ptr<Interface>>& t) {
    // This wait ends after about 40 seconds whatever --timeout says, so a larger time-out does not
    // keep a command running longer.
    if (!runToCompletion(e, t, 40)) {
        std::cerr << "transport error: time-out: no reply\n";
        return kExitTransport;
    }
    if (t.failed()) return reportFailure(t.exception());
    std::cout << recordJson<Record>(t.result()) << "\n";
    return kExitOk;
}

// Accepts a whole decimal number only. For "12x" std::stoll stops after 2 of 3 characters, so the
// result is false although `out` already holds 12. Empty text and values too large for long long
// make std::stoll throw, which also gives false. Callers must not use `out` after a false result.
bool parseInt(const std::string& s, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

// Runs in stages: read the options, build the settings, check the command name and replay file,
// start the engine and a session, then run one command. Bad options and unknown commands therefore
// end before any request is sent, while the number of arguments is checked in each command's
// branch, after the session has started.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Common::TolvynSettings settings;
    std::string configPath;
    // Flags are collected first and applied later, so that they win over the config file and the
    // environment even when --config comes last on the command line.
    std::vector<std::pair<std::string, std::string>> flags;
    int timeoutSec = Common::CommonClient::DefaultTimeout;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kHelp;
            return kExitOk;
        }
        // The first argument without a leading "--" is the command. Options after it are not read
        // as settings, apart from --replay.
        if (a.rfind("--", 0) != 0) break;
        // Past --help, every option takes a value, so one standing last is an error before its
        // name is even checked.
        if (i + 1 >= args.size()) {
            std::cerr << "missing value for " << a << "\n" << kHelp;
            return kExitUsage;
        }
        if (a == "--config")
            configPath = args[++i];
        else
            flags.emplace_back(a, args[++i]);
    }
    try {
        if (!configPath.empty()) settings.LoadFile(configPath);
        // The order sets the precedence: file, then environment, then flags, each overwriting the
        // one before.
        settings.LoadEnvironment();
        for (const auto& [flag, value] : flags) {
            if (flag == "--scheme")
                settings.scheme = value;
            else if (flag == "--host")
                settings.host = value;
            else if (flag == "--game-id")
                settings.gameID = value;
            else if (flag == "--app-secret")
                settings.AppSecret = value;
            else if (flag == "--user-id")
                settings.userID = value;
            else if (flag == "--user-name")
                settings.userName = value;
            else if (flag == "--timeout") {
                long long t = 0;
                // Limited to 1 through 3600 seconds, which also makes the cast to int below
                // lossless.
                if (!parseInt(value, t) || t <= 0 || t > 3600)
                    throw Common::SettingsError("bad time-out " + value);
                timeoutSec = static_cast<int>(t);
            } else if (flag == "--log-level") {
                if (!Common::ParseLogLevel(value, settings.LogLevel))
                    throw Common::SettingsError("unknown log level " + value);
            } else {
                // Unknown options are noticed only here, after the config file has been loaded, so
                // an error in that file is reported first.
                throw Common::SettingsError("unknown option " + flag);
            }
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return kExitUsage;
    }
    if (i >= args.size()) {
        std::cerr << "no command\n" << kHelp;
        return kExitUsage;
    }
    const std::string command = args[i];
    std::vector<std::string> rest;
    std::string replayPath;
    for (size_t k = i + 1; k < args.size(); ++k) {
        // The option may stand anywhere after the command, and its two words are removed from the
        // positional arguments. "submit L 5 --replay f" leaves "L" and "5" in `rest`.
        if (args[k] == "--replay" && k + 1 < args.size())
            replayPath = args[++k];
        else
            rest.push_back(args[k]);
    }
    // Checks that the number of positional arguments lies in the inclusive range from lo to hi,
    // and prints the help itself when it does not. Callers then only return kExitUsage.
    auto need = [&](size_t lo, size_t hi) {
        if (rest.size() < lo || rest.size() > hi) {
            std::cerr << "wrong arguments for " << command << "\n" << kHelp;
            return false;
        }
        return true;
    };
    // Each name here needs a branch below. The final block of main runs update-profile without
    // testing the name, so a command added only to this list would end up there.
    static const std::vector<std::string> known = {"authenticate",  "list",
                                                   "join",          "join-duel",
                                                   "play",          "play-friendly",
                                                   "submit",        "submit-duel",
                                                   "leaderboard",   "completed",
                                                   "claim",         "create-friendly",
                                                   "join-friendly", "friendly-details",
                                                   "currencies",    "unclaimed",
                                                   "update-profile"};
    if (std::find(known.begin(), known.end(), command) == known.end()) {
        std::cerr << "unknown command " << command << "\n" << kHelp;
        return kExitUsage;
    }
    // Stays default-constructed without --replay, and is passed to both submit commands in either
    // case.
    Tourney::Server::ReplayJson replay;
    if (!replayPath.empty()) {
        std::ifstream in(replayPath, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        // With exceptions turned off, bad JSON comes back as a discarded value, so one test covers
        // an unreadable file, broken JSON and JSON that is not an object. The ordered type keeps
        // the keys in the order of the file.
        auto j = nlohmann::ordered_json::parse(s.str(), nullptr, false);
        if (!in || j.is_discarded() || !j.is_object()) {
            std::cerr << "replay file " << replayPath << " is not a JSON object\n";
            return kExitUsage;
        }
        replay = std::move(j);
    }

    // A service on this machine is reachable even where no network interface is up.
    if (isLoopbackHost(settings.host))
        engine::Application::SetInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);

    // The variable has the same name as the namespace. This works because a name before "::" is
    // looked up only among namespaces and types, so engine::Task below still means the namespace.
    // The engine must exist before the game object is created and outlive the tasks that it
    // drives.
    engine::Engine engine;
    {
        // The block ends the scope before the controller is used, so the settings component is
        // built and filled in by then.
        engine::BuildScope scope;
        auto* params = engine::GameObject::Create("TolvynSDKParams")->AddComponent<Common::TolvynSDKParams>();
        params->Apply(settings);
    }
    auto& controller = Common::TolvynController::Instance();
    // Without a client no request can be made, so this counts as "no session" and not as bad
    // usage.
    if (!controller.BaseClient()) {
        std::cerr << "no session: the game id and the app secret must be set\n";
        return kExitNoSession;
    }
    // Set before StartSession so that the login request follows --timeout too. The tournament
    // client created later gets the same value separately.
    controller.BaseClient()->Timeout(timeoutSec);
    engine::Task<void> session = controller.StartSession(settings.userName, settings.userID, false);
    // A finished task is not enough: the controller must also report a session, since the login
    // can end without one.
    if (!runToCompletion(engine, session, 40) || !Common::TolvynController::ChechkForSession()) {
        std::string why = "authentication failed";
        // A missing network is named first, because it explains more than the error that the login
        // failed with. If neither applies, the general text stays.
        if (!Common::TolvynController::CheckForNetwork())
            why = "no network";
        else if (session.failed()) {
            try {
                std::rethrow_exception(session.exception());
            } catch (const Server::TolvynException& t) {
                why = "error " + std::to_string(t.ErrorCode) + ": " + t.ErrorMsg;
            } catch (const std::exception& t) {
                why = t.what();
            }
        }
        std::cerr << "no session: " << why << "\n";
        return kExitNoSession;
    }
    // Taken once the session is known to exist, and passed to every request below.
    const std::string token = controller.getAuthToken();
    TournamentClient client(*controller.BaseClient());
    client.apiClient().Timeout = timeoutSec;

    if (command == "authenticate") {
        if (!need(0, 0)) return kExitUsage;
        // The session record holds secrets, so its JSON goes through MaskSecrets before printing.
        // That is why this command does not use finish, which prints a reply as it is.
        std::cout << Common::MaskSecrets(recordJson<Common::ApiSession>(controller.CurrentSession)) << "\n";
        return kExitOk;
    }
    if (command == "list") {
        if (!need(0, 1)) return kExitUsage;
        // Without LEVEL the level comes from the controller, so the list fits the signed-in
        // player.
        std::optional<std::string> level = rest.empty() ? controller.getUserLevel() : rest[0];
        return finish<ApiTourneyList>(engine, client.GetTourneyList(token, level));
    }
    if (command == "join")
        return need(1, 1) ? finish<APIJoinTourney>(engine, client.JoinTournament(token, rest[0]))
                          : kExitUsage;
    if (command == "join-duel")
        return need(1, 1) ? finish<APIJoinDuel>(engine, client.JoinDuel(token, rest[0])) : kExitUsage;
    if (command == "play") {
        if (!need(1, 2)) return kExitUsage;
        const std::string type = rest.size() > 1 ? rest[1] : "free";
        // Checked here so that a mistyped attempt type never reaches the service.
        if (type != "free" && type != "adv") {
            std::cerr << "attempt type must be free or adv\n";
            return kExitUsage;
        }
        return finish<ApiPlayTourney>(engine, client.PlayTourney(token, rest[0], type));
    }
    if (command == "play-friendly")
        return need(1, 1) ? finish<ApiPlayFriendlyTourney>(engine, client.PlayFriendlyTourney(token, rest[0]))
                          : kExitUsage;
    if (command == "submit" || command == "submit-duel") {
        if (!need(2, 3)) return kExitUsage;
        long long score = 0;
        if (!parseInt(rest[1], score)) {
            std::cerr << "SCORE must be an integer\n";
            return kExitUsage;
        }
        // The display text defaults to the score exactly as typed, not to the parsed number:
        // "0100" is sent as score 100 with display "0100".
        const std::string display = rest.size() > 2 ? rest[2] : rest[1];
        if (command == "submit")
            return finish<ApiSubmitScore>(engine, client.SubmitScore(token, rest[0], score, display, replay));
        return finish<ApiSubmitDuelScore>(engine,
                                          client.SubmitDuelScore(token, rest[0], score, display, replay));
    }
    if (command == "leaderboard")
        return need(1, 1) ? finish<ApiLeaderRecordList>(engine, client.getLeaderBoard(token, rest[0]))
                          : kExitUsage;
    if (command == "completed")
        return need(1, 1) ? finish<APICompTourneyList>(engine, client.getCompletedTourneyData(token, rest[0]))
                          : kExitUsage;
    // The word "all" gets no special treatment here; it is passed on in place of an id.
    if (command == "claim")
        return need(1, 1) ? finish<APIClaimData>(engine, client.GetClaimData(token, rest[0])) : kExitUsage;
    if (command == "create-friendly") {
        if (!need(3, 3)) return kExitUsage;
        long long attempts = 0, hours = 0;
        if (!parseInt(rest[1], attempts) || !parseInt(rest[2], hours)) {
            std::cerr << "ATTEMPTS and HOURS must be integers\n";
            return kExitUsage;
        }
        return finish<APICreateFriendly>(
            engine,
            client.CreateFriendly(token, rest[0], static_cast<int>(attempts), static_cast<int>(hours)));
    }
    if (command == "join-friendly")
        return need(1, 1) ? finish<APIJoinFriendly>(engine, client.JoinFriendly(token, rest[0])) : kExitUsage;
    if (command == "friendly-details")
        return need(0, 0) ? finish<APIFriendlyTourneyList>(engine, client.GetFriendlyDetails(token))
                          : kExitUsage;
    if (command == "currencies")
        return need(0, 0) ? finish<APICurrencyList>(engine, client.GetCurrencyData(token)) : kExitUsage;
    if (command == "unclaimed")
        return need(0, 0) ? finish<APIUnclaimedRewards>(engine, client.UnclaimedRewards(token)) : kExitUsage;
    // update-profile: through the common client, so the service's own error reaches the exit code.
    if (!need(3, 3)) return kExitUsage;
    long long index = 0;
    if (!parseInt(rest[2], index)) {
        std::cerr << "INDEX must be an integer\n";
        return kExitUsage;
    }
    // The argument order differs from the command line: the user types NAME GROUP INDEX, but the
    // call takes the index before the group. GROUP is passed on as typed.
    return finish<Common::APIUpdateUserData>(
        engine, controller.BaseClient()->UpdateUserDetails(token, rest[0], static_cast<int>(index), rest[1]));
}
