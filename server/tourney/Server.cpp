#include "tourney/Server.h"

#include "tourney/Database.h"
#include "tourney/Migrations.h"
#include "tourney/RequestLog.h"
#include "tourney/Routes.h"
#include "tourney/SessionStore.h"
#include "tourney/TournamentStore.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <stdexcept>

namespace tourney {

namespace {
thread_local std::chrono::steady_clock::time_point requestStart;
thread_local bool requestTimed = false;
}  // namespace

Server::Server(ServerOptions options) : options_(std::move(options)) {
    if (options_.config.games.empty())
        throw std::runtime_error("the service needs at least one configured game");
    db_ = std::make_unique<Database>(options_.dbPath);
    Migrations::apply(*db_);
    sessions_ = std::make_unique<SessionStore>(*db_, clock_, options_.config.session);
    store_ = std::make_unique<TournamentStore>(options_.config);
    log_ = std::make_unique<RequestLog>(options_.log);
    routes_ = std::make_unique<Routes>(ServiceContext{*db_, clock_, options_.config, *sessions_, *store_},
                                       *log_, options_.testApi);
}

Server::~Server() {
    stop();
}

void Server::start(const std::string& host, int port) {
    if (http_) throw std::runtime_error("the service is already started");
    if (!options_.tlsCert.empty() || !options_.tlsKey.empty()) {
        if (options_.tlsCert.empty() || options_.tlsKey.empty())
            throw std::runtime_error("TLS needs both a certificate and a key");
        auto ssl = std::make_unique<httplib::SSLServer>(options_.tlsCert.c_str(), options_.tlsKey.c_str());
        if (!ssl->is_valid()) throw std::runtime_error("cannot load the TLS certificate or key");
        http_ = std::move(ssl);
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    const int threads = options_.threads > 0 ? options_.threads : 64;
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http_->set_payload_max_length(1 << 20);
    http_->set_tcp_nodelay(true);
    http_->set_keep_alive_max_count(100000);
    http_->set_keep_alive_timeout(options_.keepAliveSeconds > 0 ? options_.keepAliveSeconds : 5);
    http_->set_read_timeout(10, 0);
    http_->set_write_timeout(10, 0);
    listenFd_ = -1;
    http_->set_socket_options([this](socket_t sock) {
        // SO_REUSEADDR only: with SO_REUSEPORT a second service could bind the same port.
        int yes = 1;
        ::setsockopt(static_cast<int>(sock), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (listenFd_ < 0) listenFd_ = static_cast<int>(sock);
    });
    http_->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = std::chrono::steady_clock::now();
        requestTimed = true;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        double ms = 0;
        if (requestTimed)
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart)
                     .count();
        requestTimed = false;
        log_->request(req.remote_addr, req.method, req.path, res.status, ms);
    });
    routes_->install(*http_);

    const bool bound =
        port == 0 ? (port_ = http_->bind_to_any_port(host)) > 0 : http_->bind_to_port(host, port);
    if (!bound) {
        http_.reset();
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }
    if (port != 0) port_ = port;
    // The library listens with a backlog of 5; a burst of clients needs more.
    if (listenFd_ >= 0) ::listen(listenFd_, 512);
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!http_->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Server::stop() {
    if (!http_) return;
    http_->stop();
    if (thread_.joinable()) thread_.join();
    http_.reset();
}

bool Server::running() const {
    return http_ && http_->is_running();
}

}  // namespace tourney
