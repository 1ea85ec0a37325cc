#pragma once

#include "tourney/Clock.h"
#include "tourney/Config.h"
#include "tourney/HttpServer.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tourney {

class Database;
class HttpServer;
class RequestLog;
class SessionStore;
class TournamentStore;
class Routes;

// The defaults suit a service inside a game's process: four threads serving the connections and
// one SQLite file (with its writer and checkpoint threads). The tourney-server app raises them.
struct ServerOptions {
    // A SQLite file, or "postgresql://..." for a database that several instances share.
    std::string dbPath = "tourney.db";
    Config config;        // must list at least one game
    std::string tlsCert;  // both set: HTTPS
    std::string tlsKey;
    int threads = 4;           // threads serving connections; only a request being handled holds one
    int keepAliveSeconds = 5;  // idle time before a kept-alive connection is closed
    HttpLimits limits;         // request and connection limits (idleSeconds comes from keepAliveSeconds)
    int dbConnections = 4;     // PostgreSQL: pooled connections
    // Balancers whose X-Forwarded-For names the client (for the log and the failure limits).
    std::vector<std::string> trustedProxies;
    std::FILE* log = stderr;  // request log; nullptr: none
    bool testApi = false;     // POST /v1/test/advanceclock moves the clock (tests only)
    // The process's allocator keeps freed memory for reuse instead of handing it back to the
    // system on frees (a process-wide setting, which tourney-server makes: the store's writer
    // otherwise gives back and takes again the same pages for every transaction). A game
    // hosting the service leaves its allocator alone.
    bool keepFreedMemory = false;
};

// The tournament service: an event-driven HTTP(S) server over one store.
// Usable in-process (tests, a game hosting its own service) and by the tourney-server app.
class Server {
public:
    // Opens (and migrates) the store; throws std::runtime_error naming the database when it
    // cannot be opened or written, or when another service holds the SQLite file.
    explicit Server(ServerOptions options);
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    // Binds host:port (port 0: any free port) and serves on background threads.
    // Throws std::runtime_error when the address cannot be bound or TLS cannot start.
    void start(const std::string& host, int port);
    // Stops accepting, lets running requests finish, closes every connection and joins the
    // threads. Idempotent.
    void stop();
    int port() const { return port_; }
    bool running() const;
    // Connections open now.
    int connections() const;

    // The service clock; tests move it to end tournaments.
    Clock& clock() { return clock_; }

private:
    ServerOptions options_;
    Clock clock_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<SessionStore> sessions_;
    std::unique_ptr<TournamentStore> store_;
    std::unique_ptr<RequestLog> log_;
    std::unique_ptr<Routes> routes_;
    std::unique_ptr<HttpServer> http_;
    int port_ = 0;
};

}  // namespace tourney
