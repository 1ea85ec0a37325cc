#pragma once

#include "tourney/Config.h"
#include "tourney/Server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace tourney::test {

using nlohmann::json;

extern const char* const kGameId;
extern const char* const kSecret;
// 2026-03-10T12:00:00Z: the daily instances of the default templates run 00:00..24:00 that day.
extern const std::int64_t kNoon;

// "Basic <base64 of user:password>".
std::string basicAuth(const std::string& user, const std::string& password);

struct Reply {
    int status = 0;
    json body;
};

// A player talking to the service with the requests the game's client sends.
class Player {
public:
    Player(int port, std::string userId) : http_("127.0.0.1", port), userId_(std::move(userId)) {
        http_.set_keep_alive(true);
        http_.set_tcp_nodelay(true);
        http_.set_connection_timeout(5);
        http_.set_read_timeout(15);
    }

    Reply authenticate(const std::string& name = "", const std::string& secret = kSecret);
    Reply get(const std::string& path, httplib::Headers extra = {});
    Reply post(const std::string& path, const json* body, httplib::Headers extra = {});
    Reply post(const std::string& path, const json& body) { return post(path, &body); }
    Reply postRaw(const std::string& path, const std::string& body);

    Reply list() { return get("/v1/gettournamentdetails"); }
    Reply join(const std::string& id) { return post("/v1/jointournament/" + id, json{{"user_level", ""}}); }
    Reply play(const std::string& id, const std::string& kind = "free") {
        return post("/v1/playtournament/" + id, json{{"buy_type", kind}});
    }
    Reply submit(const std::string& lb, std::int64_t score, const json& replay = nullptr) {
        return post("/v1/submitscore/" + lb, json{{"score", std::to_string(score)},
                                                  {"displayscore", std::to_string(score)},
                                                  {"replay_data", replay}});
    }
    Reply leaderboard(const std::string& lb) { return get("/v1/leaderboard/" + lb, {{"LeaderBoardId", lb}}); }
    Reply claim(const std::string& lb) {
        return post("/v1/claimreward/" + lb, nullptr, {{"LeaderBoardId", lb}});
    }
    Reply completed(const std::string& cat) { return get("/v1/completedtournaments", {{"category", cat}}); }

    const std::string& token() const { return token_; }
    void setToken(const std::string& t) { token_ = t; }
    const std::string& id() const { return playerId_; }

private:
    httplib::Headers headers(httplib::Headers extra) const;
    static Reply toReply(const httplib::Result& r);

    httplib::Client http_;
    std::string userId_;
    std::string token_;
    std::string playerId_;
};

// A service on 127.0.0.1 (free port) over a fresh SQLite file, or a fresh database of the test
// PostgreSQL cluster when TOURNEY_TEST_STORE=postgresql; the clock fixed at kNoon.
class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Defaults of assets/server with `overlay` laid over them and the test game added.
    static Config config(const json& overlay = json::object());
    void startService(const Config& c);
    void stopService();
    std::unique_ptr<Player> player(const std::string& userId, const std::string& name = "");

    // The id of the listed instance of template name `name` (category 1 or 2).
    static std::string idOf(const json& list, const std::string& name, const char* listKey = "tourneylist");
    // Whether this run's store is PostgreSQL (dbPath_ is then its address).
    bool onPostgres() const;
    // Runs SQL on the service's database through a connection of its own.
    void execBehindTheService(const std::string& sql);

    std::string dir_;
    std::string dbPath_;
    std::unique_ptr<Server> server_;
    int port_ = 0;
};

}  // namespace tourney::test
