#pragma once
// HTTP on the game thread: requests are started at any time and advanced once per frame, in the
// Network step (FramePhase::Network), by a non-blocking pump. No extra threads, no locks.
//
// Contract:
// - `send` returns at once with a Task; nothing goes on the wire before the next pump.
// - The pump runs in the network step of every frame (or when `pump()` is called outside an
//   engine). It never blocks; tasks of finished requests complete inside it, so their
//   continuations run there, on the game thread.
// - A reply of any HTTP status completes the task with an HttpResponse. Only a failure below
//   HTTP (connection refused, name resolution, time-out, TLS, cancellation, ...) fails the task,
//   with `TransportError` naming the kind.
// - Headers are sent in the caller's order. The client adds only what HTTP needs (Host,
//   Content-Length, and Accept-Encoding when `decompress` is set); it adds no Accept,
//   Content-Type or "Expect: 100-continue" of its own.
// - Time-outs: a request ends after min(its own time-out, the client's time-out); 0 means none.
// - https always verifies the peer's certificate and host name; a CA file may be set.
// - At most `maxConnections()` connections are open at once (8 by default); more requests wait
//   in a queue, which keeps each network step short however many requests are started.
// - Destroying the client (engine shutdown) aborts every request in flight; their tasks never
//   complete (see Task.h for what that does to their waiters).

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/Task.h"
#include "platform/net/TransportError.h"

namespace engine {

class Engine;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// Shared flag that cancels a request when set; the request then fails with Cancelled at the
/// next pump.
class CancelToken {
public:
    void Cancel() { cancelled_ = true; }
    bool IsCancellationRequested() const { return cancelled_; }

private:
    bool cancelled_ = false;
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;                  // absolute http:// or https:// address
    HttpHeaders headers;              // sent in this order
    std::optional<std::string> body;  // raw bytes; none: no body
    double timeoutSeconds = 0;        // 0: only the client's time-out applies
    bool decompress = false;          // ask for and undo gzip/deflate reply encoding
    /// Longest reply body accepted (0: any); a longer one ends the request with a TransportError.
    size_t maxBodyBytes = 0;
    std::shared_ptr<CancelToken> cancel;
};

struct HttpResponse {
    int status = 0;
    std::string body;
    HttpHeaders headers;  // reply headers in the order received
    /// First value of a reply header (name compared without letter case); empty when absent.
    std::string header(const std::string& name) const;
};

/// A picture download that got a reply other than 2xx or bytes that are no known picture.
class PictureDownloadError : public std::runtime_error {
public:
    PictureDownloadError(int status, const std::string& what) : std::runtime_error(what), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

class HttpClient {
public:
    /// Registers its pump with the current engine, if there is one.
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// The current engine's client (an engine service); throws std::logic_error without an engine.
    static HttpClient& Default();

    Task<HttpResponse> send(HttpRequest request);
    /// Largest picture downloadPicture accepts by default.
    static constexpr size_t kMaxPictureBytes = 4u << 20;
    /// The bytes of the PNG, JPEG, GIF or BMP picture at the http:// or https:// address `url`
    /// (avatars). Fails with PictureDownloadError (status 0) for any other address and for bytes
    /// that do not decode as a picture of at most 4096 pixels a side, with PictureDownloadError
    /// for a reply other than 2xx, and with TransportError for a body over `maxBytes`, a time-out
    /// or any failure below HTTP.
    Task<std::string> downloadPicture(std::string url, double timeoutSeconds = 30,
                                      size_t maxBytes = kMaxPictureBytes);

    /// Advances every request without blocking; completes finished ones.
    void pump();
    /// Blocks up to `ms` milliseconds until one of the requests' sockets is ready. For tools and
    /// benchmarks that pump outside a frame loop; never call it from a frame.
    void waitForActivity(int ms);

    void setTimeout(double seconds) { timeoutSeconds_ = seconds; }
    double timeout() const { return timeoutSeconds_; }
    /// CA bundle used to verify https peers (empty: the system's).
    void setCaFile(std::string path) { caFile_ = std::move(path); }
    const std::string& caFile() const { return caFile_; }
    void setMaxConnections(long n);
    long maxConnections() const { return maxConnections_; }
    /// Requests started and not yet completed.
    size_t inFlight() const;

private:
    struct Impl;
    void admitQueued();

    std::unique_ptr<Impl> impl_;
    double timeoutSeconds_ = 0;
    std::string caFile_;
    long maxConnections_ = 8;
    Engine* engine_ = nullptr;
    int pumpId_ = 0;
};

}  // namespace engine
