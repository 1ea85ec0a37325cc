// The rivals of every kind of level: a good run beats them, a slow run loses (whole races in
// the scenario runner with the scripted car).

#include <gtest/gtest.h>

#include "Runner.h"
#include "Scenario.h"
#include "game/content/GameData.h"

namespace contenttest {

using nlohmann::json;

// The finish flag and rank are read at the end time, and prefs holds the preferences from the
// report's final section.
struct RaceResult {
    bool finish = false;
    int rank = 0;
    json prefs;
};

// Builds a scenario as JSON and sends it through the text parser. The fixed seed and time step
// give the runs the same starting conditions.
RaceResult runRace(const std::string& scene, int selected, double until, const json& car) {
    json file = {
        {"scene", scene},
        {"prefs", {{"selectedLevel", selected}, {"first open", 1}}},
        {"seed", 3},
        {"dt", 0.05},
        {"until", until},
        {"car", car},
        {"observe",
         json::array({{{"at", until}, {"fields", {"RallyProgress.finish", "RallyProgress.playerRank"}}}})}};
    const auto report = scenario::run(scenario::parseScenario(file.dump()));
    RaceResult r;
    // A single observation is asked for, at the end time, so index 0 is the one to read.
    const auto& v = report["observations"][0]["values"];
    r.finish = v["RallyProgress.finish"].get<bool>();
    r.rank = v["RallyProgress.playerRank"].get<int>();
    r.prefs = report["final"]["prefs"];
    return r;
}

TEST(Rivals, AGoodRallyRunWinsAndASlowOneLoses) {
    struct Case {
        int id;
        const char* scene;
    };
    const Case cases[] = {{1, "Sezon_1_RallyMap"},
                          {11, "Sezon_2_RallyMap"},
                          {20, "Sezon_3_RallyMap"},
                          {31, "Sezon_4_RallyMap"}};
    for (const auto& c : cases) {
        const auto* rec = game::content::levelById(c.id);
        for (float kmh : {110.0f, 60.0f}) {
            // The reference is scaled as the time for the route at 100 km/h. A reference of 90 at
            // 60 km/h gives 12 + 150 + 10 = 172 seconds, enough for the slow car to finish too.
            const double until = 12.0 + rec->reference * 100.0 / kmh + 10.0;
            const json car =
                json::array({{{"at", 0}, {"speed", 0}}, {{"at", 10}, {"speed", kmh}, {"gas", 1}}});
            const RaceResult r = runRace(c.scene, c.id - 1, until, car);
            SCOPED_TRACE("level " + std::to_string(c.id) + " at " + std::to_string(kmh) + " km/h");
            ASSERT_TRUE(r.finish);
            // Third place or better moves the selection to the next level; fourth or worse leaves
            // it where it was.
            if (kmh > 100) {
                EXPECT_LE(r.rank, 3);
                EXPECT_EQ(r.prefs["selectedLevel"], c.id);
            } else {
                EXPECT_GE(r.rank, 4);
                EXPECT_EQ(r.prefs["selectedLevel"], c.id - 1);
            }
        }
    }
}

// Drifts and pauses alternate from second 10. With 8 and 1.5 the car drifts from 10 to 18, then
// from 19.5 to 27.5. Their sum must be above zero, or the loop would not end.
json driftTimeline(double drift, double pause, double until) {
    json car = json::array({{{"at", 0}, {"speed", 0}}});
    for (double t = 10; t < until; t += drift + pause) {
        car.push_back({{"at", t}, {"speed", 60}, {"drifting", true}});
        car.push_back({{"at", t + drift}, {"drifting", false}});
    }
    return car;
}

TEST(Rivals, AGoodDriftRunWinsAndASlowOneLoses) {
    struct Case {
        int id;
        const char* scene;
    };
    const Case cases[] = {{8, "Sezon_1_DriftMap"}, {32, "Sezon_4_DriftMap"}};
    for (const auto& c : cases) {
        const auto* rec = game::content::levelById(c.id);
        const double until = 12.0 + rec->driftTime + 5.0;  // the finish line comes first, after one lap
        // The good run drifts for 8 of every 9.5 seconds and the slow one for 2 of every 10, at
        // the same speed, so the score decides the rank.
        const RaceResult good = runRace(c.scene, c.id - 1, until, driftTimeline(8.0, 1.5, until));
        const RaceResult slow = runRace(c.scene, c.id - 1, until, driftTimeline(2.0, 8.0, until));
        SCOPED_TRACE("level " + std::to_string(c.id));
        ASSERT_TRUE(good.finish);
        ASSERT_TRUE(slow.finish);
        EXPECT_LE(good.rank, 3);
        EXPECT_GE(slow.rank, 4);
    }
}

}  // namespace contenttest
