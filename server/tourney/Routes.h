#pragma once

#include "tourney/HttpServer.h"
#include "tourney/RateLimiter.h"
#include "tourney/ServiceContext.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tourney {

class RequestLog;

// Binds every request of the protocol to its handler. A request whose method and path are no
// route is refused before its body is read. Each handler runs inside a guard that checks the
// bearer token where needed, turns ApiError into its status, a store that cannot take writes
// into 503 with Retry-After, and any other failure into a 500, and always answers
// {"error": text, "errorcode": status} on failure.
class Routes : public HttpService {
public:
    Routes(ServiceContext ctx, RequestLog& log, bool testApi);

    std::optional<HttpResponse> admit(HttpRequest& head) override;
    HttpResponse handle(HttpRequest& request) override;
    void completed(const HttpRequest& request, int status, double milliseconds) override;

private:
    using Handler = std::function<nlohmann::ordered_json(const HttpRequest&, std::int64_t playerId)>;
    struct Route {
        std::string method;
        std::string path;  // with a parameter: the part before it ("/v1/leaderboard/")
        bool param;
        bool auth;
        Handler handler;
    };
    void add(const char* method, const std::string& path, bool param, bool auth, Handler h);
    // Failures of authentication and of join codes count against the address and the player.
    static void checkFailures(RateLimiter& limiter, const HttpRequest& req, const std::string& player,
                              std::int64_t now);
    static void countFailure(RateLimiter& limiter, const HttpRequest& req, const std::string& player,
                             std::int64_t now);

    ServiceContext ctx_;
    RequestLog& log_;
    std::vector<Route> routes_;
    RateLimiter authFailures_;  // wrong game credentials and refresh tokens
    RateLimiter codeFailures_;  // join codes that find no friendly tournament
};

}  // namespace tourney
