#include "tourney/Routes.h"

#include "tourney/AccountService.h"
#include "tourney/ApiError.h"
#include "tourney/Clock.h"
#include "tourney/DuelService.h"
#include "tourney/FriendlyService.h"
#include "tourney/RequestLog.h"
#include "tourney/RewardService.h"
#include "tourney/SessionStore.h"
#include "tourney/TournamentService.h"
#include "tourney/UtcTime.h"
#include "tourney/Validation.h"

#include <httplib.h>

#include <strings.h>

#include <functional>

namespace tourney {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

using Handler = std::function<ordered_json(const httplib::Request&, std::int64_t playerId)>;

constexpr std::size_t kMaxBodyBytes = 1 << 20;
constexpr std::size_t kMaxDiscardBytes = 8 << 20;

void writeJson(httplib::Response& res, int status, const ordered_json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void writeError(httplib::Response& res, int status, const std::string& message) {
    ordered_json e;
    e["error"] = message;
    e["errorcode"] = status;
    writeJson(res, status, e);
}

std::string bearerToken(const httplib::Request& req) {
    const std::string h = req.get_header_value("Authorization");
    if (h.size() <= 7 || strncasecmp(h.c_str(), "Bearer ", 7) != 0) return "";
    return Validation::trim(h.substr(7));
}

// The path parameter of a route: an identifier, else the resource cannot exist.
std::string pathId(const httplib::Request& req) {
    const std::string id = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
    if (!Validation::isIdentifier(id)) throw ApiError::notFound("no such resource: " + id);
    return id;
}

}  // namespace

void Routes::install(httplib::Server& http) {
    auto add = [&](const char* method, const std::string& pattern, bool auth, Handler h) {
        auto guarded = [this, auth, h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
            try {
                std::int64_t player = 0;
                if (auth) {
                    const std::string token = bearerToken(req);
                    if (token.empty()) throw ApiError::unauthorized("a bearer token is required");
                    auto p = ctx_.sessions.playerOf(token);
                    if (!p) throw ApiError::unauthorized("the session token is unknown or has expired");
                    player = *p;
                }
                writeJson(res, 200, h(req, player));
            } catch (const ApiError& e) {
                writeError(res, e.status(), e.what());
            } catch (const std::exception& e) {
                log_.message(std::string("handler failure on ") + req.method + " " + req.path + ": " +
                             e.what());
                writeError(res, 500, "internal server error");
            } catch (...) {
                log_.message(std::string("handler failure on ") + req.method + " " + req.path);
                writeError(res, 500, "internal server error");
            }
        };
        if (std::string(method) == "GET") {
            http.Get(pattern, guarded);
            return;
        }
        // POST bodies are read here, not by the library: its size limit covers neither chunked
        // bodies nor what a compressed body expands to, so the limit is applied to the bytes
        // as they arrive (after decompression) and nothing beyond it is kept.
        http.Post(pattern, [this, guarded](const httplib::Request& req, httplib::Response& res,
                                           const httplib::ContentReader& reader) {
            std::string content;
            bool tooLarge = false;
            std::size_t discarded = 0;
            bool ok = false;
            if (!req.is_multipart_form_data()) {
                try {
                    ok = reader([&](const char* data, std::size_t n) {
                        if (!tooLarge && content.size() + n <= kMaxBodyBytes) {
                            content.append(data, n);
                            return true;
                        }
                        // Too large: the rest is read and dropped (up to a bound), so that the
                        // client, still sending, gets the 413 instead of a reset connection.
                        tooLarge = true;
                        content.clear();
                        discarded += n;
                        return discarded <= kMaxDiscardBytes;
                    });
                } catch (const std::exception& e) {
                    log_.message(std::string("cannot read the body of ") + req.method + " " + req.path +
                                 ": " + e.what());
                }
            }
            if (!ok || tooLarge) {
                // Part of the body may still be on the connection: it cannot carry another request.
                res.set_header("Connection", "close");
                if (tooLarge || res.status == 413)
                    writeError(res, 413, "the request body is larger than 1 MiB");
                else
                    writeError(res, 400, "the request body cannot be read");
                return;
            }
            // The request object is the library's own, owned by the connection's thread; only the
            // handler reads its body.
            const_cast<httplib::Request&>(req).body = std::move(content);
            guarded(req, res);
        });
    };
    auto body = [](const httplib::Request& req, bool allowEmpty) {
        return Validation::bodyObject(req.body, allowEmpty);
    };
    const ServiceContext c = ctx_;

    add("POST", "/v1/authenticate", false, [c, body](const httplib::Request& req, std::int64_t) {
        return AccountService(c).authenticate(body(req, false));
    });
    add("POST", "/v1/updateuserinfo", true, [c, body](const httplib::Request& req, std::int64_t p) {
        return AccountService(c).updateUserInfo(p, body(req, false));
    });
    add("GET", "/v1/gettournamentdetails", true,
        [c](const httplib::Request&, std::int64_t p) { return TournamentService(c).list(p); });
    add("POST", R"(/v1/jointournament/([^/]+))", true,
        [c, body](const httplib::Request& req, std::int64_t p) {
            return TournamentService(c).join(p, pathId(req), body(req, true));
        });
    add("POST", R"(/v1/joinduel/([^/]+))", true, [c, body](const httplib::Request& req, std::int64_t p) {
        return DuelService(c).join(p, pathId(req), body(req, true));
    });
    add("POST", R"(/v1/playtournament/([^/]+))", true,
        [c, body](const httplib::Request& req, std::int64_t p) {
            return TournamentService(c).play(p, pathId(req), body(req, true));
        });
    add("POST", R"(/v1/submitscore/([^/]+))", true, [c, body](const httplib::Request& req, std::int64_t p) {
        return TournamentService(c).submit(p, pathId(req), body(req, false));
    });
    add("POST", R"(/v1/submitduelscore/([^/]+))", true,
        [c, body](const httplib::Request& req, std::int64_t p) {
            return DuelService(c).submit(p, pathId(req), body(req, false));
        });
    add("GET", R"(/v1/leaderboard/([^/]+))", true, [c](const httplib::Request& req, std::int64_t p) {
        return TournamentService(c).leaderboard(p, pathId(req));
    });
    add("GET", "/v1/completedtournaments", true, [c](const httplib::Request& req, std::int64_t p) {
        return TournamentService(c).completed(p, Validation::trim(req.get_header_value("category")));
    });
    add("POST", R"(/v1/claimreward/([^/]+))", true, [c, body](const httplib::Request& req, std::int64_t p) {
        (void)body(req, true);
        return RewardService(c).claim(p, pathId(req));
    });
    add("POST", "/v1/createtournament", true, [c, body](const httplib::Request& req, std::int64_t p) {
        return FriendlyService(c).create(p, body(req, false));
    });
    add("POST", "/v1/joinprivatetournament", true, [c, body](const httplib::Request& req, std::int64_t p) {
        return FriendlyService(c).joinByCode(p, body(req, false));
    });
    add("GET", "/v1/getcurrencylist", true,
        [c](const httplib::Request&, std::int64_t) { return TournamentService(c).currencies(); });
    add("GET", "/v1/unclaimedrewards", true,
        [c](const httplib::Request&, std::int64_t p) { return RewardService(c).unclaimed(p); });
    add("GET", "/healthcheck", true,
        [](const httplib::Request&, std::int64_t) { return ordered_json::object(); });
    add("GET", "/v2/account", true,
        [c](const httplib::Request&, std::int64_t p) { return AccountService(c).account(p); });
    add("POST", "/v1/account/session/refresh", false, [c, body](const httplib::Request& req, std::int64_t) {
        return AccountService(c).refresh(req.get_header_value("Authorization"), body(req, false));
    });
    add("POST", "/v1/session/logout", true, [c, body](const httplib::Request& req, std::int64_t) {
        AccountService(c).logout(bearerToken(req), body(req, true));
        return ordered_json::object();
    });
    if (testApi_) {
        add("POST", "/v1/test/advanceclock", true, [c, body](const httplib::Request& req, std::int64_t) {
            const json b = body(req, false);
            c.clock.advance(
                Validation::requiredInteger(b, "seconds", -10LL * 365 * 86400, 10LL * 365 * 86400));
            return ordered_json{{"now", UtcTime::format(c.clock.now())}};
        });
    }

    http.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            const int s = res.status;
            writeError(res, s,
                       s == 404   ? "no such request"
                       : s == 413 ? "the request body is larger than 1 MiB"
                       : s == 400 ? "malformed request"
                                  : "the request failed");
            return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_exception_handler(
        [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
            log_.message(std::string("unexpected failure on ") + req.method + " " + req.path);
            writeError(res, 500, "internal server error");
        });
}

}  // namespace tourney
