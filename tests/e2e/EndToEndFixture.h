#pragma once
// The reference tournament service on 127.0.0.1 (free port, temporary SQLite file, fixed
// service clock) and the game's own client stack talking to it: an engine, the session
// controller, and a TournamentClient built from the controller's common client. Every request
// is awaited by stepping engine frames under a real-time cap.

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "StepUntil.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/Task.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TolvynException.h"
#include "tournament/client/TournamentClient.h"
#include "tourney/Config.h"
#include "tourney/Server.h"

namespace e2e {

extern const char* const kGameId;
extern const char* const kSecret;
/// 2026-03-10T12:00:00Z: the daily instances of the test templates run 00:00..24:00 that day.
extern const std::int64_t kNoon;
/// Moves the service past the end of the day's instances and their grace period.
extern const std::int64_t kPastDayEnd;

/// A signed-in player as the client sees it.
struct Player {
    std::string userId;
    std::string name;
    std::string token;
    std::string id;  // the service's player id (MyID)
};

class EndToEndFixture : public ::testing::Test {
public:
    /// Defaults of assets/server with the test game, the test currencies and the six daily
    /// test tournaments (every scoring operator with both sort orders).
    static tourney::Config config();
    /// What config() lays over the defaults: a config file of the tourney-server binary.
    static nlohmann::json configOverlay();
    /// The name of the test tournament with this scoring operator and sort order.
    static std::string templateName(int scoringOperator, int sortOrder);

protected:
    engine::Engine engine;
    std::unique_ptr<tourney::Server> server;
    std::unique_ptr<Tolvyn::Tourney::Server::TournamentClient> client;
    Tolvyn::Common::TolvynController* controller = nullptr;
    std::string dir;
    std::string dbPath;
    std::vector<std::string> logLines;  // what the client wrote to the platform log
    engine::Log::Sink previousSink;
    int port = 0;

    EndToEndFixture();
    ~EndToEndFixture() override;
    void SetUp() override;
    void TearDown() override;

    /// Starts the service on `onPort` (0: any free port) over dbPath, its clock fixed at `now`.
    void startService(int onPort, std::int64_t now);
    void stopService();
    /// Points the session controller and the tournament client at the running service.
    void connectClient();

    /// Signs a player in through TolvynController::StartSession (a fresh session each time).
    Player signIn(const std::string& userId, const std::string& name);

    /// Steps frames until the task completes (fails the test after `cap` seconds of real time).
    template <class T>
    bool await(const engine::Task<T>& t, double cap = 10.0) {
        const bool done = testnet::stepUntil(
            engine, [&] { return t.ready(); }, cap);
        EXPECT_TRUE(done) << "the request did not complete within " << cap << " s";
        return done;
    }
    /// The reply of a request that must succeed; null (and a test failure) otherwise.
    template <class T>
    std::shared_ptr<T> ok(const engine::Task<std::shared_ptr<T>>& t) {
        if (!await(t)) return nullptr;
        if (t.failed()) {
            ADD_FAILURE() << "the request failed: " << describe(t.exception());
            return nullptr;
        }
        return t.result();
    }
    /// The TolvynException of a request that must fail with one.
    template <class T>
    std::optional<Tolvyn::Server::TolvynException> serviceError(const engine::Task<T>& t) {
        if (!await(t)) return std::nullopt;
        if (!t.failed()) {
            ADD_FAILURE() << "the request succeeded where the service should refuse it";
            return std::nullopt;
        }
        try {
            std::rethrow_exception(t.exception());
        } catch (const Tolvyn::Server::TolvynException& e) {
            return e;
        } catch (...) {
            ADD_FAILURE() << "failed with something else than TolvynException: " << describe(t.exception());
        }
        return std::nullopt;
    }
    static std::string describe(const std::exception_ptr& e);

    /// The live tournament whose name is `name` in the player's list (null when absent).
    std::shared_ptr<Tolvyn::Tourney::Data::IApiFullTourneyData> findTournament(const Player& p,
                                                                               const std::string& name);
};

}  // namespace e2e
