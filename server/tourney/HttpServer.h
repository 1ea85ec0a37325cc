#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tourney {

// One request as the service sees it. The path is the one sent, never percent-decoded.
struct HttpRequest {
    std::string method;
    std::string path;
    std::string query;
    std::string remoteAddr;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // decompressed when it came gzip-encoded
    int route = -1;    // set by HttpService::admit
    std::string param;
    // The value of a header (names compare without letter case); "" when absent.
    std::string header(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    bool close = false;  // close the connection after this response
};

// What one connection and one request may take.
struct HttpLimits {
    std::size_t maxBodyBytes = 1 << 20;     // also what a compressed body expands to
    std::size_t maxHeaderBytes = 16 << 10;  // the request line and all header lines
    std::size_t maxHeaderCount = 64;
    std::size_t maxHeaderValueBytes = 8 << 10;
    int requestSeconds = 10;  // a whole request, from its first byte to its last, and a whole reply
    int idleSeconds = 5;      // a kept-alive connection waiting for its next request
    int maxConnectionsPerAddress = 256;
    int maxConnections = 20000;
    int maxRequestsPerConnection = 100000;
};

// What the HTTP server asks of the service behind it.
class HttpService {
public:
    virtual ~HttpService() = default;
    // On a network thread, after the request head and before its body is read: find the
    // route (set `route` and `param`), or refuse the request with a response.
    virtual std::optional<HttpResponse> admit(HttpRequest& head) = 0;
    // On the thread serving the connection: the response to a whole request (may block on the store).
    virtual HttpResponse handle(HttpRequest& request) = 0;
    // As the response is sent (a refusal too): for the request log.
    virtual void completed(const HttpRequest& request, int status, double milliseconds) = 0;
};

// An event-driven HTTP/1.1 server (HTTPS with a certificate and key): a pool of threads waits
// on every connection at once, idle or not, and a thread is taken only by a request whose
// head and body have fully arrived, while its handler runs. Each request has a deadline for arriving whole,
// each connection is bounded in memory (head and body limits), and connections are limited per client
// address.
class HttpServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;  // 0: any free port
        // Threads serving the connections. A request's handler runs on one of them; while it
        // waits (for the store) the others go on serving every other connection.
        int threads = 4;
        HttpLimits limits;
        std::string tlsCert;  // both set: HTTPS
        std::string tlsKey;
        // Balancers in front of the service: for connections from these addresses the client
        // address is the last one their X-Forwarded-For header names.
        std::vector<std::string> trustedProxies;
    };

    // Binds the address; throws std::runtime_error when it cannot, or when TLS cannot start.
    HttpServer(Options options, HttpService& service);
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();

    void start();
    // Stops accepting, lets the requests that are running finish, closes every connection and
    // joins the threads. Idempotent.
    void stop();
    int port() const;
    bool running() const;
    // Connections open now.
    int connections() const;

    struct Impl;  // the network library's side, in HttpServer.cpp

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tourney
