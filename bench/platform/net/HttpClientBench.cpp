// 100 requests started at once: the longest single network step (pump) while they complete.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "BenchServer.h"
#include "platform/net/HttpClient.h"

namespace {

// state.range(0): the rest of the frame in microseconds (500: a very fast loop; 16000: 60 fps).
void BM_HundredRequestsMaxNetworkStep(benchmark::State& state) {
    benchnet::BenchServer server(R"({"ok":1,"items":[1,2,3]})");
    engine::HttpClient http;  // outside an engine: pumped by hand, exactly like the network step
    double worstMs = 0, sumWorstMs = 0;
    long frames = 0;
    for (auto _ : state) {
        std::vector<engine::Task<engine::HttpResponse>> tasks;
        tasks.reserve(100);
        double maxMs = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) {
            engine::HttpRequest r;
            r.url = server.base() + "/item/" + std::to_string(i);
            r.headers = {{"Accept", "application/json"}};
            tasks.push_back(http.send(std::move(r)));
        }
        const double startMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        maxMs = startMs;
        while (std::any_of(tasks.begin(), tasks.end(), [](auto& t) { return !t.ready(); })) {
            const auto a = std::chrono::steady_clock::now();
            http.pump();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
            maxMs = std::max(maxMs, ms);
            ++frames;
            std::this_thread::sleep_for(std::chrono::microseconds(state.range(0)));  // the rest of a frame
        }
        worstMs = std::max(worstMs, maxMs);
        sumWorstMs += maxMs;
    }
    state.counters["max_step_ms"] = worstMs;
    state.counters["mean_max_step_ms"] = sumWorstMs / static_cast<double>(state.iterations());
    state.counters["frames_per_batch"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HundredRequestsMaxNetworkStep)
    ->Arg(500)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
