/*
 * Maps HTTP requests to the services and turns their results and errors into JSON replies. The
 * constructor fills a table of routes; admit() matches a request's method and path and stores the
 * route's index and path parameter, and handle() then uses that index, checks the session where
 * the route asks for one and runs the handler. Handlers return the JSON of a 200 reply and signal
 * failure by throwing, which handle() turns into an error reply. Two failure counters, held as
 * long as this object, block repeated wrong logins and join codes.
 */
#include "tourney/Routes.h"

#include "tourney/AccountService.h"
#include "tourney/ApiError.h"
#include "tourney/Clock.h"
#include "tourney/Config.h"
#include "tourney/Database.h"
#include "tourney/DuelService.h"
#include "tourney/FriendlyService.h"
#include "tourney/RequestLog.h"
#include "tourney/RewardService.h"
#include "tourney/SessionStore.h"
#include "tourney/TournamentService.h"
#include "tourney/UtcTime.h"
#include "tourney/Validation.h"

#include <strings.h>

namespace tourney {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

constexpr int kStoreRetrySeconds = 5;

HttpResponse jsonReply(int status, const ordered_json& body) {
    HttpResponse r;
    r.status = status;
    // Invalid UTF-8 in a string becomes a replacement character; the library's default is to
    // throw, which would lose the reply.
    r.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return r;
}

HttpResponse errorReply(int status, const std::string& message, int retryAfter = 0) {
    ordered_json e;
    e["error"] = message;
    e["errorcode"] = status;
    HttpResponse r = jsonReply(status, e);
    if (retryAfter > 0) r.headers.emplace_back("Retry-After", std::to_string(retryAfter));
    return r;
}

std::string bearerToken(const HttpRequest& req) {
    const std::string h = req.header("Authorization");
    // The scheme is matched without regard to case. A header of 7 characters or fewer has no room
    // for a token and gives an empty string, which handle() answers as unauthorized.
    if (h.size() <= 7 || strncasecmp(h.c_str(), "Bearer ", 7) != 0) return "";
    return Validation::trim(h.substr(7));
}

// The path parameter of a route: an identifier, else the resource cannot exist.
std::string pathId(const HttpRequest& req) {
    if (!Validation::isIdentifier(req.param)) throw ApiError::notFound("no such resource: " + req.param);
    return req.param;
}

json body(const HttpRequest& req, bool allowEmpty) {
    return Validation::bodyObject(req.body, allowEmpty);
}

}  // namespace

// With param set, path is a prefix ending in '/' and the rest of the request path is the
// parameter. With auth set, handle() passes the player's id to the handler; without it the id is
// 0.
void Routes::add(const char* method, const std::string& path, bool param, bool auth, Handler h) {
    routes_.push_back(Route{method, path, param, auth, std::move(h)});
}

// Handlers that capture this use the limiters of this object, so it must stay in place as long as
// they can be called. Both limiters take the same limits but count apart, so wrong join codes do
// not block a login.
Routes::Routes(ServiceContext ctx, RequestLog& log, bool testApi)
    : ctx_(ctx),
      log_(log),
      authFailures_(ctx.config.limits.failureLimit, ctx.config.limits.failureWindowSeconds),
      codeFailures_(ctx.config.limits.failureLimit, ctx.config.limits.failureWindowSeconds) {
    const ServiceContext c = ctx_;
    add("POST", "/v1/authenticate", false, false, [this, c](const HttpRequest& req, std::int64_t) {
        const json b = body(req, false);
        const std::string user =
            b.contains("gameuserid") && b["gameuserid"].is_string() ? b["gameuserid"] : "";
        // Tested before the credentials, so a blocked caller is refused even with the right ones.
        checkFailures(authFailures_, req, "u:" + user, c.clock.now());
        try {
            return AccountService(c).authenticate(b);
        } catch (const ApiError& e) {
            // Only a 401 counts as a failed login; other errors pass through uncounted.
            if (e.status() == 401) countFailure(authFailures_, req, "u:" + user, c.clock.now());
            throw;
        }
    });
    add("POST", "/v1/updateuserinfo", false, true, [c](const HttpRequest& req, std::int64_t p) {
        return AccountService(c).updateUserInfo(p, body(req, false));
    });
    add("GET", "/v1/gettournamentdetails", false, true,
        [c](const HttpRequest&, std::int64_t p) { return TournamentService(c).list(p); });
    add("POST", "/v1/jointournament/", true, true, [c](const HttpRequest& req, std::int64_t p) {
        return TournamentService(c).join(p, pathId(req), body(req, true));
    });
    add("POST", "/v1/joinduel/", true, true, [c](const HttpRequest& req, std::int64_t p) {
        return DuelService(c).join(p, pathId(req), body(req, true));
    });
    add("POST", "/v1/playtournament/", true, true, [c](const HttpRequest& req, std::int64_t p) {
        return TournamentService(c).play(p, pathId(req), body(req, true));
    });
    add("POST", "/v1/submitscore/", true, true, [c](const HttpRequest& req, std::int64_t p) {
        return TournamentService(c).submit(p, pathId(req), body(req, false));
    });
    add("POST", "/v1/submitduelscore/", true, true, [c](const HttpRequest& req, std::int64_t p) {
        return DuelService(c).submit(p, pathId(req), body(req, false));
    });
    add("GET", "/v1/leaderboard/", true, true, [c](const HttpRequest& req, std::int64_t p) {
        return TournamentService(c).leaderboard(p, pathId(req));
    });
    add("GET", "/v1/completedtournaments", false, true, [c](const HttpRequest& req, std::int64_t p) {
        return TournamentService(c).completed(p, Validation::trim(req.header("category")));
    });
    // The body is parsed only to be checked; none of it reaches the service.
    add("POST", "/v1/claimreward/", true, true, [c](const HttpRequest& req, std::int64_t p) {
        (void)body(req, true);
        return RewardService(c).claim(p, pathId(req));
    });
    add("POST", "/v1/createtournament", false, true, [c](const HttpRequest& req, std::int64_t p) {
        return FriendlyService(c).create(p, body(req, false));
    });
    add("POST", "/v1/joinprivatetournament", false, true, [this, c](const HttpRequest& req, std::int64_t p) {
        const std::string player = "p:" + std::to_string(p);
        checkFailures(codeFailures_, req, player, c.clock.now());
        try {
            // The body is read inside the try block, so an ApiError it throws is judged by the
            // same test as one from the service.
            return FriendlyService(c).joinByCode(p, body(req, false));
        } catch (const ApiError& e) {
            // Unknown and malformed codes are guesses; a full or ended tournament is not.
            if (e.status() == 404 || e.status() == 400)
                countFailure(codeFailures_, req, player, c.clock.now());
            throw;
        }
    });
    add("GET", "/v1/getcurrencylist", false, true,
        [c](const HttpRequest&, std::int64_t) { return TournamentService(c).currencies(); });
    add("GET", "/v1/unclaimedrewards", false, true,
        [c](const HttpRequest&, std::int64_t p) { return RewardService(c).unclaimed(p); });
    // A reported write failure gives 503 with a retry time; otherwise the reply is an empty
    // object.
    add("GET", "/healthcheck", false, true, [c](const HttpRequest&, std::int64_t) {
        if (auto failure = c.db.writeFailure())
            throw ApiError(503, "the database does not take writes: " + *failure, kStoreRetrySeconds);
        return ordered_json::object();
    });
    add("GET", "/v2/account", false, true,
        [c](const HttpRequest&, std::int64_t p) { return AccountService(c).account(p); });
    // The table asks for no session here because the handler gives the Authorization header to the
    // service itself. No player is known yet, so failures count for the address alone, in the same
    // counter as logins.
    add("POST", "/v1/account/session/refresh", false, false, [this, c](const HttpRequest& req, std::int64_t) {
        checkFailures(authFailures_, req, "", c.clock.now());
        try {
            return AccountService(c).refresh(req.header("Authorization"), body(req, false));
        } catch (const ApiError& e) {
            if (e.status() == 401) countFailure(authFailures_, req, "", c.clock.now());
            throw;
        }
    });
    add("POST", "/v1/session/logout", false, true, [c](const HttpRequest& req, std::int64_t) {
        AccountService(c).logout(bearerToken(req), body(req, true));
        return ordered_json::object();
    });
    if (testApi) {
        add("POST", "/v1/test/advanceclock", false, true, [c](const HttpRequest& req, std::int64_t) {
            const json b = body(req, false);
            // The bounds are 315360000 seconds, ten years of 365 days, each way; a negative number
            // is meant to set the clock back.
            c.clock.advance(
                Validation::requiredInteger(b, "seconds", -10LL * 365 * 86400, 10LL * 365 * 86400));
            return ordered_json{{"now", UtcTime::format(c.clock.now())}};
        });
    }
}

void Routes::checkFailures(RateLimiter& limiter, const HttpRequest& req, const std::string& player,
                           std::int64_t now) {
    // The prefixes keep an address, a user and a player with the same text apart. With 30 seconds
    // left for the address and 50 for the player, the wait is 50.
    int wait = limiter.blockedFor("a:" + req.remoteAddr, now);
    if (!player.empty()) wait = std::max(wait, limiter.blockedFor(player, now));
    if (wait > 0) throw ApiError::tooManyRequests("too many failed attempts; try again later", wait);
}

void Routes::countFailure(RateLimiter& limiter, const HttpRequest& req, const std::string& player,
                          std::int64_t now) {
    limiter.fail("a:" + req.remoteAddr, now);
    if (!player.empty()) limiter.fail(player, now);
}

// Decides from the method and path alone: an empty result means go on, with the route set for
// handle(), and a reply means refuse. The first match in the order of add() wins, and a known path
// with another method gets the same 404 as an unknown one.
std::optional<HttpResponse> Routes::admit(HttpRequest& head) {
    for (std::size_t i = 0; i < routes_.size(); ++i) {
        const Route& r = routes_[i];
        if (r.method != head.method) continue;
        if (r.param) {
            // /v1/leaderboard/42 gives the parameter 42, while /v1/leaderboard/ has nothing after
            // the prefix and /v1/leaderboard/42/x has a further slash, so neither of those
            // matches.
            if (head.path.size() <= r.path.size() || head.path.compare(0, r.path.size(), r.path) != 0)
                continue;
            std::string rest = head.path.substr(r.path.size());
            if (rest.find('/') != std::string::npos) continue;
            head.param = std::move(rest);
        } else if (head.path != r.path) {
            continue;
        }
        head.route = static_cast<int>(i);
        return std::nullopt;
    }
    return errorReply(404, "no such request");
}

HttpResponse Routes::handle(HttpRequest& req) {
    // Needs the index that admit() stored in this request.
    const Route& route = routes_.at(static_cast<std::size_t>(req.route));
    try {
        std::int64_t player = 0;
        if (route.auth) {
            const std::string token = bearerToken(req);
            if (token.empty()) throw ApiError::unauthorized("a bearer token is required");
            auto p = ctx_.sessions.playerOf(token);
            if (!p) throw ApiError::unauthorized("the session token is unknown or has expired");
            player = *p;
        }
        return jsonReply(200, route.handler(req, player));
    } catch (const ApiError& e) {
        // Only the text of an ApiError reaches the client. What other exceptions say goes to the
        // log, and the client gets a fixed message.
        return errorReply(e.status(), e.what(), e.retryAfter());
    } catch (const StoreUnavailable& e) {
        log_.message("the database does not take writes (" + req.method + " " + req.path + "): " + e.what());
        return errorReply(503, "the service cannot store changes now; try again later", kStoreRetrySeconds);
    } catch (const std::exception& e) {
        log_.message("handler failure on " + req.method + " " + req.path + ": " + e.what());
        return errorReply(500, "internal server error");
    } catch (...) {
        log_.message("handler failure on " + req.method + " " + req.path);
        return errorReply(500, "internal server error");
    }
}

void Routes::completed(const HttpRequest& request, int status, double milliseconds) {
    log_.request(request.remoteAddr, request.method, request.path, status, milliseconds);
}

}  // namespace tourney
