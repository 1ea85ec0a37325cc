#pragma once
// The reference tournament service in this process on 127.0.0.1 (a free port, a temporary SQLite
// file, its clock fixed at noon of 2026-03-10 and the client's clock with it) with its default
// tournaments, and the connector's communication controller talking to it through the real
// client stack.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ConnectorFixture.h"
#include "tournament/client/TolvynController.h"
#include "tournament/connector/CommunicationController.h"
#include "tourney/Config.h"
#include "tourney/Server.h"

namespace connectortest {

inline constexpr const char* kGameId = "rally-connector";
inline constexpr const char* kSecret = "connector-secret-0123456789";
/// 2026-03-10T12:00:00Z.
inline constexpr std::int64_t kNoon = 1773144000;

/// What came back from one operation: the reply, an error, or neither.
template <class Reply>
struct Outcome {
    std::shared_ptr<Reply> reply;
    std::optional<std::pair<int, std::string>> error;
    int calls = 0;
};

class ServiceFixture : public ConnectorFixture {
protected:
    std::string dir;
    std::unique_ptr<tourney::Server> service;
    Tolvyn::Common::TolvynController& controller = Tolvyn::Common::TolvynController::Instance();
    CommunicationController& comm = CommunicationController::Instance();
    static inline std::int64_t clientNow = kNoon;

    void SetUp() override {
        char tmpl[] = "/tmp/rally-connector-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        tourney::ServerOptions o;
        o.dbPath = dir + "/tourney.sqlite";
        o.config = tourney::Config::load(tourney::Config::defaultAssetsDir(), "");
        o.config.games.push_back({kGameId, kSecret});
        // As the game's own service is set up: the client takes duel entry fees from the coins.
        for (auto& duel : o.config.duels) duel.prizeWithoutFee = true;
        o.threads = 8;
        o.keepAliveSeconds = 1;
        o.log = nullptr;
        service = std::make_unique<tourney::Server>(std::move(o));
        service->clock().setFixed(kNoon);
        clientNow = kNoon;
        SetUtcNowSource([] { return clientNow; });
        service->start("127.0.0.1", 0);
        connect("127.0.0.1:" + std::to_string(service->port()));
    }
    void TearDown() override {
        if (service) service->stop();
        service.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    /// Points the session controller and the communication controller at `hostPort`.
    void connect(const std::string& hostPort, const std::string& secret = kSecret) {
        controller._productionScheme = "http";
        controller._productionServerIP = hostPort;
        controller.SetupSDKVariable(kGameId, secret, "");
        comm.Init(controller.BaseClient());
    }
    /// Moves both clocks on.
    void advance(std::int64_t seconds) {
        service->clock().advance(seconds);
        clientNow += seconds;
    }

    /// Signs a player in (a fresh session).
    void signIn(const std::string& userId, const std::string& name) {
        controller.CurrentSession.reset();
        auto t = controller.StartSession(name, userId, false);
        ASSERT_TRUE(stepUntil([&] { return t.ready(); })) << "no session";
        ASSERT_FALSE(t.failed());
        ASSERT_TRUE(Tolvyn::Common::TolvynController::ChechkForSession());
    }

    /// Starts an operation with handlers that record what came back, and waits for its end.
    template <class Reply, class Start>
    Outcome<Reply> call(Start start, double cap = 10.0) {
        auto out = std::make_shared<Outcome<Reply>>();
        engine::Task<void> t = start(
            [out](std::shared_ptr<Reply> r) {
                out->reply = std::move(r);
                ++out->calls;
            },
            [out](int code, std::string msg) {
                out->error = std::make_pair(code, std::move(msg));
                ++out->calls;
            });
        EXPECT_TRUE(stepUntil([&] { return t.ready(); }, cap)) << "the operation did not end";
        return *out;
    }
    /// The reply of an operation that must succeed.
    template <class Reply, class Start>
    std::shared_ptr<Reply> ok(Start start) {
        Outcome<Reply> o = call<Reply>(start);
        EXPECT_TRUE(o.reply) << (o.error ? "error " + std::to_string(o.error->first) + ": " + o.error->second
                                         : std::string("no reply"));
        EXPECT_EQ(o.calls, 1);
        return o.reply;
    }
};

}  // namespace connectortest
