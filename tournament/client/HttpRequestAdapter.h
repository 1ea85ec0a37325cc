#pragma once
// The HTTP adapter over the engine's HTTP client (see IHttpAdapter.h for the contract).
// Requests carry "Accept: application/json" and then the caller's headers in order; a body goes
// as raw bytes without a content type of its own. Each request ends after its time-out; the
// adapter's own client-wide limit (20 s) is a backstop.

#include <memory>
#include <optional>
#include <string>

#include "platform/net/HttpClient.h"
#include "tournament/client/IHttpAdapter.h"

namespace Tolvyn::Server {

/// Puts gzip compression in front of a request: the body becomes a GZipContent and the request
/// carries "Content-Encoding: gzip".
class GZipHttpClientHandler {
public:
    static void Apply(engine::HttpRequest& request);
};

/// The adapter's view of the platform HTTP client: its settings and the transport.
struct AdapterHttpClient {
    double Timeout = 20;                      // seconds, client-wide
    bool AutomaticDecompression = false;      // gzip and deflate replies are decoded
    bool Compression = false;                 // request bodies are gzipped
    engine::HttpClient* transport = nullptr;  // null: the engine's client
};

class HttpRequestAdapter final : public IHttpAdapter {
public:
    explicit HttpRequestAdapter(AdapterHttpClient client);

    static std::shared_ptr<HttpRequestAdapter> WithGzip(bool decompression, bool compression);

    std::shared_ptr<ILogger> Logger() const override { return logger_; }
    void Logger(std::shared_ptr<ILogger> logger) override { logger_ = std::move(logger); }

    engine::Task<std::string> SendAsync(std::string method, std::string uri, HeaderMap headers,
                                        std::optional<std::string> body, int timeoutSec,
                                        bool continueOnError = false) override;

    const AdapterHttpClient& httpClient() const { return _httpClient; }
    AdapterHttpClient& httpClient() { return _httpClient; }

    /// The name of a status code as the log lines show it ("OK", "NotFound", ...).
    static std::string StatusName(int status);

private:
    std::shared_ptr<ILogger> logger_;
    AdapterHttpClient _httpClient;
};

}  // namespace Tolvyn::Server
