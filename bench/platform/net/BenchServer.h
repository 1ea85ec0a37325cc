/*
 * Runs an HTTP server on its own thread for the lifetime of one object, answering GET and POST on
 * any path with the same JSON body. The constructor binds a free port and returns once the server
 * is running, so base() is usable at once.
 */
#pragma once
// A tuned cpp-httplib server on 127.0.0.1 for network benchmarks: every request gets `body`.

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>

namespace benchnet {

class BenchServer {
public:
    explicit BenchServer(std::string body) : body_(std::move(body)) {
        server_.set_tcp_nodelay(true);
        server_.set_keep_alive_max_count(100000);
        server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
        int listenFd = -1;
        server_.set_socket_options([&listenFd](socket_t fd) {
            int yes = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
            // Runs during the bind below, while the local listenFd is still alive.
            listenFd = fd;
        });
        auto h = [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(body_, "application/json");
        };
        server_.Get(".*", h);
        server_.Post(".*", h);
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Calling listen again on the bound socket raises its backlog, leaving room for a burst of
        // connections.
        if (listenFd >= 0) ::listen(listenFd, 512);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BenchServer() {
        // Stopping makes listen_after_bind return; without it the join would wait forever.
        server_.stop();
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

private:
    std::string body_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace benchnet
