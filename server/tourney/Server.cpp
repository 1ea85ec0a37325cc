/*
 * Builds the parts of the service once, in the constructor, and puts an HTTP server over them
 * between start() and stop(). Those parts outlive each run, so a stopped service can be started
 * again with the same database, clock and sessions.
 */
#include "tourney/Server.h"

#include "tourney/Database.h"
#include "tourney/Migrations.h"
#include "tourney/RequestLog.h"
#include "tourney/Routes.h"
#include "tourney/SessionStore.h"
#include "tourney/TournamentStore.h"

#include <malloc.h>

#include <stdexcept>

namespace tourney {

Server::Server(ServerOptions options) : options_(std::move(options)) {
    if (options_.config.games.empty())
        throw std::runtime_error("the service needs at least one configured game");
    // Up to 256 MiB freed at the top of a heap stays with the process.
    if (options_.keepFreedMemory) mallopt(M_TRIM_THRESHOLD, 256 << 20);
    Database::Options dbOptions;
    dbOptions.connections = options_.dbConnections;
    db_ = Database::open(options_.dbPath, dbOptions);
    // The schema has to be current before a request reaches the stores built below.
    Migrations::apply(*db_);
    sessions_ = std::make_unique<SessionStore>(*db_, clock_, options_.config.session);
    store_ = std::make_unique<TournamentStore>(options_.config);
    log_ = std::make_unique<RequestLog>(options_.log);
    routes_ = std::make_unique<Routes>(ServiceContext{*db_, clock_, options_.config, *sessions_, *store_},
                                       *log_, options_.testApi);
}

Server::~Server() {
    // Ends the serving threads while the routes and stores they call still exist.
    stop();
}

void Server::start(const std::string& host, int port) {
    if (http_) throw std::runtime_error("the service is already started");
    HttpServer::Options o;
    o.host = host;
    o.port = port;
    o.threads = options_.threads > 0 ? options_.threads : 4;
    o.limits = options_.limits;
    // Zero or less gives 5 seconds, and an idleSeconds set in the caller's limits is overwritten.
    o.limits.idleSeconds = options_.keepAliveSeconds > 0 ? options_.keepAliveSeconds : 5;
    o.tlsCert = options_.tlsCert;
    o.tlsKey = options_.tlsKey;
    o.trustedProxies = options_.trustedProxies;
    http_ = std::make_unique<HttpServer>(std::move(o), *routes_);
    port_ = http_->port();
    http_->start();
}

void Server::stop() {
    if (!http_) return;
    http_->stop();
    // Lets start() run again and makes a second stop() return at once.
    http_.reset();
    log_->flush();
}

bool Server::running() const {
    return http_ && http_->running();
}

int Server::connections() const {
    return http_ ? http_->connections() : 0;
}

}  // namespace tourney
