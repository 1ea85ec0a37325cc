#include "EmbeddedService.h"

#include <filesystem>
#include <random>
#include <stdexcept>

#include "tourney/Config.h"
#include "tourney/GameSecretFile.h"
#include "tourney/Server.h"

namespace {
/// A game id for a new data directory: "rallydrift-" and 8 random hex digits.
std::string newGameId() {
    std::random_device rd;
    static const char hex[] = "0123456789abcdef";
    std::string id = "rallydrift-";
    for (int i = 0; i < 8; ++i) id += hex[rd() % 16];
    return id;
}
}  // namespace

std::unique_ptr<EmbeddedService> EmbeddedService::Start(const std::string& dataDir,
                                                        const std::string& serviceAssets,
                                                        const std::string& overlay) {
    std::unique_ptr<EmbeddedService> s(new EmbeddedService());
    s->dbPath_ = (std::filesystem::path(dataDir) / kDatabaseName).string();
    const tourney::GameCredentials game = tourney::GameSecretFile::loadOrCreate(
        tourney::GameSecretFile::pathFor(s->dbPath_), newGameId(), s->created_);
    s->gameId_ = game.id;
    s->secret_ = game.appSecret;

    tourney::ServerOptions o;
    o.dbPath = s->dbPath_;
    nlohmann::json config =
        tourney::Config::readFile((std::filesystem::path(serviceAssets) / "config.json").string());
    if (!overlay.empty()) {
        const nlohmann::json extra = nlohmann::json::parse(overlay, nullptr, false);
        if (!extra.is_object())
            throw std::runtime_error("the embedded service's settings are not a JSON object");
        config = tourney::Config::merge(config, extra);
    }
    // The client takes a duel's entry fee from the player's coins itself when the duel is
    // joined, so the service inside the game pays the prizes of the duels it charges nothing for.
    if (config.contains("duels") && config["duels"].is_array())
        for (auto& duel : config["duels"])
            if (duel.is_object() && !duel.contains("prize_without_fee")) duel["prize_without_fee"] = true;
    o.config = tourney::Config::fromJson(config);
    o.config.games = {game};
    // A handful of threads is plenty for one player; idle connections close after a second so
    // the game's exit does not wait on them.
    o.threads = 4;
    o.keepAliveSeconds = 1;
    s->requestLog_ =
        std::fopen((std::filesystem::path(dataDir) / "tourney-requests.log").string().c_str(), "a");
    o.log = s->requestLog_;
    s->server_ = std::make_unique<tourney::Server>(std::move(o));
    s->server_->start("127.0.0.1", 0);
    return s;
}

EmbeddedService::~EmbeddedService() {
    Stop();
}

void EmbeddedService::Stop() {
    if (server_) server_->stop();
    server_.reset();
    if (requestLog_) std::fclose(requestLog_);
    requestLog_ = nullptr;
}

void EmbeddedService::FixClock(std::int64_t epochSeconds) {
    if (server_) server_->clock().setFixed(epochSeconds);
}

int EmbeddedService::port() const {
    return server_ ? server_->port() : 0;
}

Tolvyn::Common::TolvynSettings EmbeddedService::clientSettings(Tolvyn::Common::TolvynSettings base) const {
    base.gameID = gameId_;
    base.AppSecret = secret_;
    base.scheme = "http";
    base.host = "127.0.0.1:" + std::to_string(port());
    return base;
}
