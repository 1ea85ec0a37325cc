#include "EndToEndFixture.h"

#include "PostgresCluster.h"

#include <stdlib.h>

#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/DeviceServices.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/TimeZoneInfo.h"
#include "platform/net/TransportError.h"
#include "tournament/client/Debug.h"
#include "tourney/UtcTime.h"

namespace e2e {

using nlohmann::json;
using namespace Tolvyn::Tourney::Data;

const char* const kGameId = "rally-e2e";
const char* const kSecret = "e2e-secret-0123456789abcdef";
const std::int64_t kNoon = *tourney::UtcTime::parse("2026-03-10T12:00:00Z");
const std::int64_t kPastDayEnd = 12 * 3600 + 300 + 1;

EndToEndFixture::EndToEndFixture() {
    previousSink =
        engine::Log::setSink([this](engine::LogType, const std::string& s) { logLines.push_back(s); });
    engine::SystemInfo::SetDeviceUniqueIdentifier("e2e-device");
    engine::SystemInfo::SetDeviceName("e2e-pc");
    engine::SystemInfo::SetDeviceModel("Linux x86_64");
    engine::Application::SetVersion("1.4.2");
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    engine::TimeZoneInfo::SetLocal(engine::TimeZoneInfo::Make("Europe/Berlin", "CET", 3600));
    Tolvyn::Common::Debug::LogLevel = Tolvyn::Common::LogLevel::None;
}

EndToEndFixture::~EndToEndFixture() {
    engine::Log::setSink(previousSink);
    engine::ResetDeviceServices();
}

void EndToEndFixture::SetUp() {
    char tmpl[] = "/tmp/rally-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    dbPath = dir + "/tourney.db";
    if (tourney::test::testStoreIsPostgres()) {
        std::string why;
        auto* cluster = tourney::test::PostgresCluster::shared(why);
        if (!cluster) GTEST_SKIP() << "PostgreSQL: " << why;
        dbPath = cluster->createDatabase();
    }
    startService(0, kNoon);
    connectClient();
}

void EndToEndFixture::TearDown() {
    client.reset();
    stopService();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string EndToEndFixture::templateName(int scoringOperator, int sortOrder) {
    static const char* ops[] = {"", "Best", "Sum", "Latest"};
    return std::string(ops[scoringOperator]) + (sortOrder == 0 ? " High" : " Low");
}

tourney::Config EndToEndFixture::config() {
    json base = tourney::Config::readFile(tourney::Config::defaultAssetsDir() + "/config.json");
    tourney::Config c = tourney::Config::fromJson(tourney::Config::merge(base, configOverlay()));
    // The test game's duels pay their prize although the service charges no entry fee.
    for (auto& d : c.duels) d.prizeWithoutFee = true;
    return c;
}

json EndToEndFixture::configOverlay() {
    json tournaments = json::array();
    for (int op = 1; op <= 3; ++op) {
        for (int so = 0; so <= 1; ++so) {
            tournaments.push_back(json{
                {"key", "e2e-op" + std::to_string(op) + "-so" + std::to_string(so)},
                {"name", templateName(op, so)},
                {"description", "end-to-end test tournament"},
                {"anchor", "2026-03-01T00:00:00Z"},
                {"period_hours", 24},
                {"duration_hours", 24},
                {"entry_fee", 10},
                {"currency", "key_gems"},
                {"entry_type", "paid"},
                {"max_players", 50},
                {"max_entry_count", 3},
                {"ad_plays", 1},
                {"sort_order", so},
                {"operator", op},
                {"metadata", json{{"Race", so == 1 ? "RaceOne" : "DriftOne"}}},
                {"rewards",
                 json::array({
                     json{{"start", 1}, {"end", 1}, {"virtual", json{{"key", "key_gems"}, {"value", 100}}}},
                     json{{"start", 2}, {"end", 2}, {"virtual", json{{"key", "key_gems"}, {"value", 50}}}},
                     json{{"start", 3}, {"end", 3}, {"virtual", json{{"key", "key_stars"}, {"value", 7}}}},
                 })},
            });
        }
    }
    json overlay = {
        {"games", json::array({json{{"id", kGameId}, {"app_secret", kSecret}}})},
        {"currencies", json::array({json{{"key", "key_gems"}, {"name", "Coins"}},
                                    json{{"key", "key_stars"}, {"name", "Stars"}}})},
        {"tournaments", tournaments},
    };
    return overlay;
}

void EndToEndFixture::startService(int onPort, std::int64_t now) {
    tourney::ServerOptions o;
    o.dbPath = dbPath;
    o.config = config();
    o.threads = 8;
    o.keepAliveSeconds = 1;
    o.log = nullptr;
    server = std::make_unique<tourney::Server>(std::move(o));
    server->clock().setFixed(now);
    server->start("127.0.0.1", onPort);
    port = server->port();
}

void EndToEndFixture::stopService() {
    if (server) server->stop();
    server.reset();
}

void EndToEndFixture::connectClient() {
    controller = &Tolvyn::Common::TolvynController::Instance();
    controller->_productionScheme = "http";
    controller->_productionServerIP = "127.0.0.1:" + std::to_string(port);
    controller->SetupSDKVariable(kGameId, kSecret, "ad-e2e");
    ASSERT_NE(controller->BaseClient(), nullptr);
    client = std::make_unique<Tolvyn::Tourney::Server::TournamentClient>(*controller->BaseClient());
}

Player EndToEndFixture::signIn(const std::string& userId, const std::string& name) {
    controller->CurrentSession.reset();  // one controller serves every player of the test in turn
    auto t = controller->StartSession(name, userId, false);
    Player p{userId, name, {}, {}};
    if (!await(t)) return p;
    EXPECT_FALSE(t.failed()) << describe(t.exception());
    EXPECT_TRUE(Tolvyn::Common::TolvynController::ChechkForSession());
    p.token = controller->getAuthToken();
    p.id = controller->getMyuserId().value_or("");
    return p;
}

std::string EndToEndFixture::describe(const std::exception_ptr& e) {
    if (!e) return "no failure";
    try {
        std::rethrow_exception(e);
    } catch (const Tolvyn::Server::TolvynException& t) {
        return "TolvynException " + std::to_string(t.ErrorCode) + ": " + t.ErrorMsg;
    } catch (const std::exception& t) {
        return std::string("exception: ") + t.what();
    } catch (...) {
        return "unknown failure";
    }
}

std::shared_ptr<IApiFullTourneyData> EndToEndFixture::findTournament(const Player& p,
                                                                     const std::string& name) {
    auto list = ok(client->GetTourneyList(p.token, std::string("7")));
    if (!list) return nullptr;
    for (const auto& t : list->Tournaments())
        if (t->TourneyDetail()->TourneyName() == name) return t;
    return nullptr;
}

}  // namespace e2e
