// The connector's per-lobby and per-frame costs: rebuilding the cache from a 5,000-tournament
// list reply (against reading the reply into records alone), writing and reading a 2,000-sample
// replay, and one frame of replay playback with the recorder running.

#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/TimeReplayPlayer.h"
#include "tournament/connector/UserDataContainer.h"

namespace {

using namespace Tolvyn::Tourney::Connector;

// Builds a mixed list: i % 4 picks the end time and i % 3 decides whether a joined part exists.
// With n = 5000, 1,250 entries have the past end time, 1,667 are joined and 417 (multiples of 12)
// are both.
std::string tournamentList(int n) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < n; ++i) {
        nlohmann::ordered_json dist = nlohmann::ordered_json::array();
        for (int k = 0; k < 3; ++k)
            dist.push_back({{"start", k * 10 + 1},
                            {"end", k * 10 + 10},
                            {"virtual", {{"key", "key_gems"}, {"value", 500 - k * 100}}}});
        const std::string id = "t-" + std::to_string(i);
        // The two end times lie centuries apart, in 2000 and 2999, so which entries have ended
        // does not depend on the day of the run.
        nlohmann::ordered_json detail = {
            {"tourney_id", id},
            {"name", "Weekend Cup " + std::to_string(i)},
            {"max_players", 100},
            {"entry_fee", 25},
            {"currency", "key_gems"},
            {"start_time", "2026-12-20T10:00:00Z"},
            {"end_time", i % 4 ? "2999-12-27T10:00:00Z" : "2000-01-01T00:00:00Z"},
            {"status", "live"},
            {"max_entry_count", 5},
            {"description", "Drift as far as you can on the mountain road."},
            {"current_players", i % 100},
            {"category", 1},
            {"entry_type", "paid"},
            {"play_with_ads", i % 2 == 0},
            {"sort_order", 0},
            {"operator", 1},
            {"metadata", "{\"Race\":\"DriftOne\"}"},
            {"rewardlist", {{"distribution", dist}}}};
        nlohmann::ordered_json entry = {{"detail", detail}};
        // Other entries get no joined key at all, so the reader also meets the absent case.
        if (i % 3 == 0) entry["joined"] = {{"tourney_id", id}, {"rank", 4}, {"leaderboard_id", "lb-" + id}};
        list.push_back(entry);
    }
    return nlohmann::ordered_json{{"tourneylist", list}, {"duellist", nlohmann::ordered_json::array()}}
        .dump();
}

// The baseline for BM_ReadListAndRebuildCache: same text, same read, no cache. Subtracting its
// time from the other leaves roughly the cost of the cache update.
void BM_ReadListOnly(benchmark::State& state) {
    const std::string text = tournamentList(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(Tolvyn::Wire::Read<Tolvyn::Tourney::Data::ApiTourneyList>(text));
}
BENCHMARK(BM_ReadListOnly)->Unit(benchmark::kMillisecond);

void BM_ReadListAndRebuildCache(benchmark::State& state) {
    engine::Engine engine;
    const std::string text = tournamentList(5000);
    // One shared instance serves all passes, so from the second pass on the update starts from
    // what the previous one left behind.
    UserDataContainer& cache = UserDataContainer::Instance();
    for (auto _ : state) {
        auto list = Tolvyn::Wire::Read<Tolvyn::Tourney::Data::ApiTourneyList>(text);
        cache.UpdateTourneyData(*list);
        benchmark::DoNotOptimize(cache.UpdatedTourneyData->size());
    }
}
BENCHMARK(BM_ReadListAndRebuildCache)->Unit(benchmark::kMillisecond);

// Makes samples + 1 entries: for 2000, the last pair is "89955" and "13993", followed by a closing
// entry "90000" that has no second value.
ReplayData longReplay(int samples) {
    ReplayData r;
    r.gameData = {{"game_type", "timedrace"}};
    for (int k = 0; k < samples; ++k)
        r.intervalData.emplace_back(std::to_string(k * 45), std::to_string(k * 7));
    r.intervalData.emplace_back(std::to_string(samples * 45), std::nullopt);
    return r;
}

void BM_ReplayJsonRoundTrip(benchmark::State& state) {
    const ReplayData r = longReplay(2000);
    for (auto _ : state) {
        // Both directions are timed together: records to text, then text to wire form and back to
        // records. The replay itself is built once, outside the loop.
        const std::string text = r.ToJsonText();
        benchmark::DoNotOptimize(ReplayData::FromWire(*ReplayData::ReadWire(text)));
    }
}
BENCHMARK(BM_ReplayJsonRoundTrip)->Unit(benchmark::kMicrosecond);

// One frame with the recorder's timer and a playback running (mostly the engine's frame).
void BM_FrameWithReplayPlayback(benchmark::State& state) {
    // This switch outlives the function, so it is turned on again at the end for whatever runs
    // next.
    engine::Log::setEnabled(false);
    engine::Engine engine;
    ArenaSDKEvent& facade = ArenaSDKEvent::Instance();
    TimeReplayPlayer& player = TimeReplayPlayer::Instance();
    const std::string text = longReplay(100000).ToJsonText();
    auto wire = ReplayData::ReadWire(text);
    facade.StartRecording({{"game_type", "timedrace"}});
    // The replay is handed over before playback is started, and both happen before the loop, so
    // parsing 100,000 samples is not timed.
    player.SetOpponentReplayData(wire);
    player.PlayOpponentReplay();
    long raised = 0;
    // Counts the raised samples; a zero in the report would show that the frames were timed
    // without playback delivering anything.
    player.ExecuteDataString.Subscribe([&](const std::string&) { ++raised; });
    for (auto _ : state) engine.Frame(1.0 / 60.0);
    // A total over all frames of the run, not a rate, so it grows with the iteration count.
    state.counters["samples"] = static_cast<double>(raised);
    engine::Log::setEnabled(true);
}
BENCHMARK(BM_FrameWithReplayPlayback)->Unit(benchmark::kMicrosecond);

}  // namespace
