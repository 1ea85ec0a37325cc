// The level and car data and the track generator.

#include "ContentFixture.h"

#include <cmath>

#include "game/content/GameData.h"
#include "game/content/MapScene.h"
#include "game/content/TrackGenerator.h"
#include "platform/core/geometry/Mesh.h"

namespace contenttest {

using namespace game::content;

TEST(GameData, LevelsAndCarsAreComplete) {
    const auto& L = levels();
    ASSERT_EQ(L.size(), 32u);
    for (const auto& r : L) {
        EXPECT_EQ(r.drift, r.id % 8 == 0) << r.id;
        EXPECT_GT(r.reference, 0) << r.id;
        if (r.drift) {
            EXPECT_GT(r.driftTime, 0) << r.id;
        } else {
            EXPECT_GT(r.checkpoints, 40) << r.id;  // free-ride recovery draws waypoints 20..count-20
        }
    }
    const auto& C = cars();
    ASSERT_GE(C.size(), 18u);
    for (const auto& c : C) {
        EXPECT_GE(c.skins.size(), 5u) << c.id;
        EXPECT_EQ(c.hatchback, c.id >= 14 && c.id <= 17) << c.id;
        EXPECT_LT(c.rearAxle, 0) << c.id;
    }
}

TEST(GameData, MalformedRecordsAreRefusedWithTheirPlace) {
    const std::string good = R"({"levels": [)";
    auto level = [](int id, const std::string& extra) {
        const bool drift = id % 8 == 0;
        return std::string(R"({"id": )") + std::to_string(id) + R"(, "weather": "sunny1", "mode": ")" +
               (drift ? "drift" : "rally") +
               R"(", "driftTime": 60, "checkpoints": 60, "boards": 3, "reference": 100,
                "direction": "forward", "startPoint": 1, "track": {"seed": 1)" +
               (drift ? R"(, "circuit": true)" : "") + "}" + extra + "}";
    };
    auto file = [&](int badId, const std::string& badRecord) {
        std::string s = good;
        for (int id = 1; id <= 32; ++id) s += (id > 1 ? "," : "") + (id == badId ? badRecord : level(id, ""));
        return s + "]}";
    };
    EXPECT_NO_THROW(parseLevels(file(0, "")));
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"{", "levels.json: file"},
        {R"({"levels": []})", "expected 32 levels"},
        {file(3, level(4, "")), "level 3: ids must run"},
        {file(5, R"({"id": 5, "weather": "rainy"})"), "level 5: unknown weather"},
        {file(8, level(8, "").replace(level(8, "").find("drift\""), 5, "rally")), "level 8"},
        {file(2, R"({"id": 2, "weather": "sunny1", "mode": "rally"})"), "level 2: missing \"driftTime\""},
    };
    for (const auto& c : cases) {
        try {
            parseLevels(c.text);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    try {
        parseCars(R"({"cars": [{"id": 0, "name": "A", "body": "sedan", "length": 4, "width": 2, "height": 1,
                      "rearAxle": -1, "skins": [{"price": 0, "color": [1, 0, 0]}]}]})");
        ADD_FAILURE() << "a car with one skin was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("car 0: every car has at least 5 skins"), std::string::npos)
            << e.what();
    }
}

TEST(TrackGenerator, SameSeedSameTrackOtherSeedOtherTrack) {
    TrackParams p = levels()[0].track;
    const TrackLayout a = generateTrack(p), b = generateTrack(p);
    ASSERT_EQ(a.centreline.size(), b.centreline.size());
    for (size_t i = 0; i < a.centreline.size(); ++i) ASSERT_EQ(a.centreline[i], b.centreline[i]);
    ASSERT_EQ(a.calls.size(), b.calls.size());
    p.seed += 1;
    const TrackLayout c = generateTrack(p);
    EXPECT_NE(c.length, a.length);
}

TEST(TrackGenerator, CallsComeBeforeTheirBendsWithCodesFromDirectionAndSharpness) {
    for (const LevelRecord& r : levels()) {
        if (r.drift) continue;
        const TrackLayout t = generateTrack(r.track);
        ASSERT_EQ(t.calls.size(), t.bends.size() + 1) << r.id;
        for (size_t i = 0; i < t.bends.size(); ++i) {
            const TrackBend& b = t.bends[i];
            const TrackCall& c = t.calls[i];
            EXPECT_LT(c.distance, b.startDistance) << r.id;
            EXPECT_GE(b.startDistance - c.distance, 1.0f) << r.id;
            EXPECT_EQ(c.code, (b.direction < 0 ? 0 : 6) + bendGrade(b.radius)) << r.id;
            EXPECT_NE(c.code, kFinishCallCode);
        }
        const TrackCall& last = t.calls.back();
        EXPECT_EQ(last.code, kFinishCallCode) << r.id;
        EXPECT_GT(last.distance, t.calls[t.calls.size() - 2].distance) << r.id;
        EXPECT_LT(last.distance, t.finishDistance) << r.id;
    }
    struct Grade {
        float radius;
        int grade;
    };
    const Grade grades[] = {{250, 0}, {200, 0}, {150, 1}, {100, 2}, {60, 3}, {40, 4}, {20, 5}};
    for (const auto& g : grades) EXPECT_EQ(bendGrade(g.radius), g.grade) << g.radius;
    EXPECT_EQ(callCode(-1, 5), 5);
    EXPECT_EQ(callCode(1, 0), 6);
    EXPECT_EQ(coDriverBrakeLimits().size(), 14u);
}

TEST(TrackGenerator, RoutesFitTheRecordsAndTheWrongWayTest) {
    for (const LevelRecord& r : levels()) {
        const TrackLayout t = generateTrack(r.track);
        const RouteNodes route = routeFor(t, r.backwards);
        if (r.drift) {
            EXPECT_TRUE(t.circuit);
            EXPECT_EQ(static_cast<int>(t.guidePoints.size()), r.guidePoints);
            continue;
        }
        EXPECT_EQ(route.checkpointCount, r.checkpoints) << r.id;
        EXPECT_EQ(route.startPoint, r.startPoint) << r.id;
        // After a waypoint is reached (8 m before it) the next one is closer than the 40 m of
        // the wrong-way test.
        for (size_t i = 1; i + 1 < t.waypoints.size(); ++i)
            EXPECT_LT(glm::length(t.waypoints[i + 1] - t.waypoints[i]) + 8.0f, 40.0f) << r.id << " wp " << i;
        // The last checkpoint lies just before the finish line.
        const engine::Vector3 lastAhead = t.waypoints[t.waypoints.size() - 3];
        EXPECT_LT(glm::length(lastAhead - t.finishPosition), 5.0f) << r.id;
        // Reference values follow from the track.
        EXPECT_NEAR(r.reference, rallyReferenceTime(t, 100.0f), 0.06f) << r.id;
    }
    for (const LevelRecord& r : levels()) {
        if (!r.drift) continue;
        const TrackLayout t = generateTrack(r.track);
        EXPECT_FLOAT_EQ(r.reference, driftReferenceScale(t, 60.0f)) << r.id;
        // One lap at 60 km/h fits in the countdown, and the finish shows after one lap of points.
        EXPECT_LT(t.length / (60.0f / 3.6f) + 12.0f, r.driftTime) << r.id;
        EXPECT_EQ(r.guidePasses, r.guidePoints) << r.id;
    }
}

TEST(TrackGenerator, RibbonFacesUpAndCircuitsClose) {
    const TrackLayout stage = generateTrack(levels()[3].track);
    auto mesh = stage.ribbonMesh("road");
    EXPECT_EQ(mesh->vertexCount(), static_cast<int>(stage.centreline.size() * 2));
    for (const auto& n : mesh->normals()) ASSERT_GT(n.y, 0.99f);
    const TrackLayout lap = generateTrack(levels()[7].track);
    EXPECT_LT(glm::length(lap.centreline.back() - lap.centreline.front()), kTrackStep * 1.5f);
    EXPECT_NEAR(lap.pointAt(lap.length + 10.0f).x, lap.pointAt(10.0f).x, 1e-3f);
}

}  // namespace contenttest
