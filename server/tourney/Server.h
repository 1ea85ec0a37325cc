#pragma once

#include "tourney/Clock.h"
#include "tourney/Config.h"

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tourney {

class Database;
class RequestLog;
class SessionStore;
class TournamentStore;
class Routes;

struct ServerOptions {
    std::string dbPath = "tourney.db";
    Config config;        // must list at least one game
    std::string tlsCert;  // both set: HTTPS
    std::string tlsKey;
    int threads = 64;          // request threads; each kept-alive connection holds one
    int keepAliveSeconds = 5;  // idle time before a kept-alive connection is closed (stop() waits for it)
    std::FILE* log = stderr;   // request log; nullptr: none
    bool testApi = false;      // POST /v1/test/advanceclock moves the clock (tests only)
};

// The tournament service: an HTTP(S) server on a thread pool over one SQLite database.
// Usable in-process (tests, a game hosting its own service) and by the tourney-server app.
class Server {
public:
    explicit Server(ServerOptions options);
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    // Binds host:port (port 0: any free port) and serves on a background thread.
    // Throws std::runtime_error when the address cannot be bound or TLS cannot start.
    void start(const std::string& host, int port);
    // Stops accepting, lets running requests finish, joins the threads. Idempotent.
    void stop();
    int port() const { return port_; }
    bool running() const;

    // The service clock; tests move it to end tournaments.
    Clock& clock() { return clock_; }

private:
    ServerOptions options_;
    Clock clock_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<SessionStore> sessions_;
    std::unique_ptr<TournamentStore> store_;
    std::unique_ptr<RequestLog> log_;
    std::unique_ptr<httplib::Server> http_;
    std::unique_ptr<Routes> routes_;
    std::thread thread_;
    int listenFd_ = -1;
    int port_ = 0;
};

}  // namespace tourney
