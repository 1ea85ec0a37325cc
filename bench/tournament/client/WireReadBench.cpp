// Reading a tournament list reply of 5,000 tournaments into records, against nlohmann's bare
// parse of the same text (target: at most 1.3x).

#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tournament/client/TourneyRecords.h"

namespace {

// Builds the JSON reply that both benchmarks read, with n entries that differ only in id, name,
// player count, ad flag and leaderboard id. ordered_json keeps keys in insertion order, so the
// text carries the fields as written here, not sorted by name.
std::string tournamentList(int n) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < n; ++i) {
        nlohmann::ordered_json dist = nlohmann::ordered_json::array();
        // Three reward bands per tournament: k = 0, 1, 2 give 1 to 10, 11 to 20 and 21 to 30, with
        // virtual values 500, 400 and 300.
        for (int k = 0; k < 3; ++k)
            dist.push_back({{"start", k * 10 + 1},
                            {"end", k * 10 + 10},
                            {"virtual", {{"key", "key_gems"}, {"value", 500 - k * 100}}},
                            {"ingame", {{"key", "coins"}, {"value", 50}}}});
        // The metadata value is a string that itself holds JSON, so dump() escapes its quotes and
        // a parser has to unescape them.
        nlohmann::ordered_json detail = {{"tourney_id", "t-" + std::to_string(i)},
                                         {"name", "Weekend Cup " + std::to_string(i)},
                                         {"max_players", 100},
                                         {"entry_fee", 25},
                                         {"currency", "key_gems"},
                                         {"start_time", "2026-12-20T10:00:00Z"},
                                         {"end_time", "2026-12-27T10:00:00Z"},
                                         {"status", "live"},
                                         {"max_entry_count", 5},
                                         {"description", "Drift as far as you can on the mountain road."},
                                         {"current_players", i % 100},
                                         {"category", 1},
                                         {"entry_type", "paid"},
                                         {"play_with_ads", i % 2 == 0},
                                         {"sort_order", 0},
                                         {"operator", 1},
                                         {"metadata", "{\"Race\":\"3\",\"Map\":\"Sezon_1_RallyMap\"}"},
                                         {"rewardlist", {{"distribution", dist}}}};
        nlohmann::ordered_json joined = {{"tourney_id", "t-" + std::to_string(i)},
                                         {"rank", 4},
                                         {"curr_players", 77},
                                         {"score", 12345},
                                         {"subscore", 3},
                                         {"curr_entry_count", 2},
                                         {"leaderboard_id", "lb-" + std::to_string(i)},
                                         {"join_code", ""}};
        list.push_back({{"detail", detail}, {"joined", joined}});
    }
    return nlohmann::ordered_json{{"tourneylist", list},
                                  {"duellist", nlohmann::ordered_json::array()},
                                  {"privatelist", nlohmann::ordered_json::array()}}
        .dump();
}

const std::string& text() {
    // Built on the first call and kept until the program ends, so both benchmarks read the same
    // bytes.
    static const std::string t = tournamentList(5000);
    return t;
}

void BM_BareParse(benchmark::State& state) {
    // Builds the text before the loop starts the timer; otherwise the first timed parse would
    // include generating 5,000 tournaments.
    text();
    for (auto _ : state) {
        // j is destroyed at the end of each pass, so the time covers freeing the tree as well as
        // building it.
        nlohmann::json j = nlohmann::json::parse(text());
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

// Has the same loop shape as BM_BareParse, so dividing the two times gives the ratio.
void BM_ReadTourneyList(benchmark::State& state) {
    text();
    for (auto _ : state) {
        auto r = Tolvyn::Wire::Read<Tolvyn::Tourney::Data::ApiTourneyList>(text());
        // A read that drops entries could look fast, so a wrong count turns the run into an error
        // instead of a timing.
        if (r->Tournaments().size() != 5000) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_ReadTourneyList)->Unit(benchmark::kMillisecond);

}  // namespace
