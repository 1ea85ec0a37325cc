// Score submissions per second from 8 concurrent clients against the /healthcheck rate of
// the same in-process service, with the 99th percentile latency of each (p99_ms counter,
// averaged over the client threads).

#include "tourney/Config.h"
#include "tourney/Server.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
constexpr const char* kGame = "bench-game";
constexpr const char* kSecret = "bench-secret-0123456789abcdef";
constexpr int kSubmitsPerClient = 5000;

struct Service {
    std::string dir;
    std::FILE* log = nullptr;
    std::unique_ptr<tourney::Server> server;
    std::string tourneyId;

    Service() {
        char tmpl[] = "/tmp/tourney-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        json base = tourney::Config::readFile(std::string(TOURNEY_BENCH_ASSETS_DIR) + "/config.json");
        base["games"] = json::array({json{{"id", kGame}, {"app_secret", kSecret}}});
        base["tournaments"] = json::array({json{
            {"key", "bench"},
            {"name", "Bench"},
            {"max_players", 1000000},
            {"max_entry_count", 1000000000},
            {"operator", 1},
            {"sort_order", 0},
            {"metadata", {{"Race", "DriftOne"}}},
            {"rewards", json::parse(R"([{"start":1,"end":10,"virtual":{"key":"key_gems","value":5}}])")}}});
        tourney::ServerOptions o;
        o.dbPath = dir + "/bench.db";
        o.config = tourney::Config::fromJson(base);
        log = std::fopen("/dev/null", "w");  // the request log is written, to a sink
        o.log = log;
        o.threads = 32;
        server = std::make_unique<tourney::Server>(std::move(o));
        server->start("127.0.0.1", 0);
    }
    ~Service() {
        server->stop();
        if (log) std::fclose(log);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Service& service() {
    static Service s;
    return s;
}

struct Client {
    httplib::Client http;
    httplib::Headers headers;
    explicit Client(int port) : http("127.0.0.1", port) {
        http.set_keep_alive(true);
        http.set_tcp_nodelay(true);
    }
    void authenticate(const std::string& user) {
        const json body = {{"gameid", kGame},      {"gameuserid", user}, {"username", user},
                           {"appsecret", kSecret}, {"logindata", "{}"},  {"test_user", "false"}};
        auto r = http.Post("/v1/authenticate", body.dump(), "application/json");
        if (!r || r->status != 200) std::abort();
        const std::string token = json::parse(r->body)["token"];
        headers = {{"Authorization", "Bearer " + token},
                   {"userid", token},
                   {"version", "1.0"},
                   {"platform", "Android"}};
    }
};

std::atomic<int> userCounter{0};

double p99(std::vector<double>& ms) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<std::size_t>(static_cast<double>(ms.size()) * 0.99))];
}

void BM_Healthcheck(benchmark::State& state) {
    Client c(service().server->port());
    c.authenticate("health-" + std::to_string(userCounter++));
    std::vector<double> ms;
    ms.reserve(1 << 16);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto r = c.http.Get("/healthcheck", c.headers);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (!r || r->status != 200) state.SkipWithError("healthcheck failed");
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["p99_ms"] = benchmark::Counter(p99(ms), benchmark::Counter::kAvgThreads);
}

void BM_SubmitScore(benchmark::State& state) {
    Service& s = service();
    Client c(s.server->port());
    c.authenticate("racer-" + std::to_string(userCounter++));
    // Join the bench tournament and open one play per submission before the clock starts.
    auto list = c.http.Get("/v1/gettournamentdetails", c.headers);
    const std::string id = json::parse(list->body)["tourneylist"][0]["detail"]["tourney_id"];
    auto join =
        c.http.Post("/v1/jointournament/" + id, c.headers, R"({"user_level":""})", "application/json");
    const std::string lb = json::parse(join->body)["lb_id"];
    for (std::int64_t i = 0; i < state.max_iterations; ++i)
        c.http.Post("/v1/playtournament/" + id, c.headers, R"({"buy_type":"free"})", "application/json");
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(state.max_iterations));
    std::int64_t score = 1000;
    for (auto _ : state) {
        const json body = {{"score", std::to_string(++score)},
                           {"displayscore", std::to_string(score)},
                           {"replay_data", nullptr}};
        const auto t0 = std::chrono::steady_clock::now();
        auto r = c.http.Post("/v1/submitscore/" + lb, c.headers, body.dump(), "application/json");
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (!r || r->status != 200) state.SkipWithError("submit failed");
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["p99_ms"] = benchmark::Counter(p99(ms), benchmark::Counter::kAvgThreads);
}

BENCHMARK(BM_Healthcheck)->Threads(8)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SubmitScore)->Threads(8)->UseRealTime()->Iterations(kSubmitsPerClient);

}  // namespace

BENCHMARK_MAIN();
