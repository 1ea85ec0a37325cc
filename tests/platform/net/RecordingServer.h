#pragma once
// A real HTTP server on 127.0.0.1 for network tests: it records every raw request (method,
// target, header names and values in the order they came, body bytes) and answers from a
// responder function. Runs cpp-httplib on its own threads; the test talks to it over TCP.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testnet {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string path;    // path only, still percent-encoded
    Headers headers;     // in wire order
    std::string body;
    /// First value of a header, by exact name; empty when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    Headers headers;
    /// Waits this long before answering (the server's stop cuts the wait short).
    std::chrono::milliseconds delay{0};
};

class RecordingServer {
public:
    using Responder = std::function<Reply(const RecordedRequest&)>;

    /// Starts listening on a free port of 127.0.0.1.
    explicit RecordingServer(Responder responder = nullptr);
    ~RecordingServer();
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    int port() const { return port_; }
    /// "http://127.0.0.1:PORT"
    std::string base() const;
    /// "127.0.0.1:PORT"
    std::string hostPort() const;

    void setResponder(Responder r);
    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    void clear();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

/// A port on 127.0.0.1 where nothing listens (bound once, then closed).
int closedPort();

}  // namespace testnet
