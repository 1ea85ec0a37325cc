// The level and car data and the track generator.

#include "ContentFixture.h"

#include <cmath>
#include <functional>

#include "game/content/GameData.h"
#include "game/content/MapScene.h"
#include "game/content/TrackGenerator.h"
#include "platform/core/geometry/Mesh.h"

namespace contenttest {

using namespace game::content;

// Checks the level and car tables, the parsers that read them, and the track layouts generated
// from each level's parameters. The refusal test builds valid JSON from small string helpers,
// swaps in a bad record and compares the text of the DataError that results. The track tests
// rebuild each layout and hold it against figures stored in the same level record, so a change to
// the generator usually needs matching data. The tests share no state of their own and can run in
// any order.
TEST(GameData, LevelsAndCarsAreComplete) {
    const auto& L = levels();
    ASSERT_EQ(L.size(), 32u);
    for (const auto& r : L) {
        // The mode follows from the id: levels 8, 16, 24 and 32 are drift levels and the other 28
        // are rallies.
        EXPECT_EQ(r.drift, r.id % 8 == 0) << r.id;
        EXPECT_GT(r.reference, 0) << r.id;
        // The two modes rest on different fields. For a rally, 41 checkpoints put the recovery
        // bounds at 20 and 21; at 40 they would meet.
        if (r.drift) {
            EXPECT_GT(r.driftTime, 0) << r.id;
        } else {
            EXPECT_GT(r.checkpoints, 40) << r.id;  // free-ride recovery draws waypoints 20..count-20
        }
    }
    const auto& C = cars();
    ASSERT_GE(C.size(), 18u);
    for (const auto& c : C) {
        // Skin indices 0 to 4 therefore exist on every car, and the garage test relies on this
        // when it asks for skin 4 of car 17.
        EXPECT_GE(c.skins.size(), 5u) << c.id;
        // The upper bound matters because the table may hold more than 18 cars: one with id 18 or
        // above must not be marked as a hatchback.
        EXPECT_EQ(c.hatchback, c.id >= 14 && c.id <= 17) << c.id;
        // The garage test finds this value unchanged as the local z of a wheel collider, so its
        // sign decides on which side of the car's origin the axle sits.
        EXPECT_LT(c.rearAxle, 0) << c.id;
    }
}

namespace {

// Builds one valid level record. The mode and the circuit flag follow the id, so id 8 gives a
// drift level on a circuit and id 3 a rally without the flag. The extra text is pasted just before
// the closing brace and must bring its own leading comma.
std::string levelRecord(int id, const std::string& extra = "") {
    const bool drift = id % 8 == 0;
    return std::string(R"({"id": )") + std::to_string(id) + R"(, "weather": "sunny1", "mode": ")" +
           (drift ? "drift" : "rally") +
           R"(", "driftTime": 60, "checkpoints": 60, "boards": 3, "reference": 100,
                "direction": "forward", "startPoint": 1, "track": {"seed": 1)" +
           (drift ? R"(, "circuit": true)" : "") + "}" + extra + "}";
}

/// A levels file of 32 good records, with record `badId` replaced.
std::string levelsFile(int badId = 0, const std::string& badRecord = "") {
    std::string s = R"({"levels": [)";
    // The swap goes by position, not by the id inside the record: levelsFile(3, levelRecord(4))
    // puts a record with id 4 in third place. The default badId of 0 matches nothing, as ids start
    // at 1.
    for (int id = 1; id <= 32; ++id) s += (id > 1 ? "," : "") + (id == badId ? badRecord : levelRecord(id));
    return s + "]}";
}

// Builds one valid car record with five skins. Only skin 2 takes the given colour, which is why
// the colour errors below must name skin 2.
std::string carRecord(int id, const std::string& colour = "[1, 0, 0]", const std::string& extra = "") {
    std::string skins;
    for (int m = 0; m < 5; ++m)
        skins += std::string(m ? ", " : "") + R"({"price": 100, "color": )" +
                 (m == 2 ? colour : "[0, 1, 0]") + "}";
    return std::string(R"({"id": )") + std::to_string(id) + R"(, "name": "Car", "body": ")" +
           (id >= 14 && id <= 17 ? "hatchback" : "sedan") +
           R"(", "length": 4.5, "width": 1.8, "height": 1.35, "rearAxle": -1.4, "skins": [)" + skins + "]" +
           extra + "}";
}

/// A cars file of 18 good records, with record `badId` replaced.
std::string carsFile(int badId = -1, const std::string& badRecord = "") {
    std::string s = R"({"cars": [)";
    // Car ids start at 0, so the value for "replace nothing" is -1 here and not 0 as for levels.
    for (int id = 0; id < 18; ++id) s += (id ? "," : "") + (id == badId ? badRecord : carRecord(id));
    return s + "]}";
}

// Turns the outcome of a read into text, so that a record wrongly let through shows up as
// "accepted" in the comparison. Exceptions other than DataError are not caught and fail the test
// directly.
std::string refusal(const std::function<void()>& read) {
    try {
        read();
    } catch (const DataError& e) {
        return e.what();
    }
    return "accepted";
}

}  // namespace

TEST(GameData, MalformedRecordsAreRefusedNamingFileRecordAndField) {
    // The unchanged files must parse first. Otherwise a refusal below could come from the helpers
    // and not from the record under test.
    EXPECT_NO_THROW(parseLevels(levelsFile(), "assets/levels.json"));
    EXPECT_NO_THROW(parseCars(carsFile(), "assets/cars.json"));
    struct Case {
        bool cars;
        std::string text;
        std::string message;  // the whole message, or its start for syntax errors
    };
    // The cut-short records also fix the order of the checks. Level 5 lacks nearly every field but
    // must be refused for its weather, and level 2, good up to its mode, for the missing
    // driftTime.
    const Case cases[] = {
        {false, "{", "assets/levels.json: not valid JSON: "},
        {false, R"({"levels": []})", "assets/levels.json: file: \"levels\": expected 32 levels, found 0"},
        {false, levelsFile(3, levelRecord(4)),
         "assets/levels.json: level 3: \"id\": ids must run 1..32 in order"},
        {false, levelsFile(5, R"({"id": 5, "weather": "rainy"})"),
         "assets/levels.json: level 5: \"weather\": must be one of sunny1, sunny2, foggy1, foggy2, cloudy1, "
         "sunset1, sunny3, got \"rainy\""},
        {false, levelsFile(2, R"({"id": 2, "weather": "sunny1", "mode": "rally"})"),
         "assets/levels.json: level 2: \"driftTime\": missing"},
        {false, levelsFile(6, levelRecord(6, R"(, "driftGuide": {"points": "8"})")),
         "assets/levels.json: level 6, driftGuide: \"points\": must be a whole number, got \"8\""},
        {false, levelsFile(7, "[1, 2]"), "assets/levels.json: level 7: must be an object, got [1,2]"},
        {true, "[]", "assets/cars.json: file: must be an object, got []"},
        {true, carsFile(3, carRecord(3, R"("red")")),
         "assets/cars.json: car 3, skin 2: \"color\": must be [r, g, b] of numbers 0..1, got \"red\""},
        {true, carsFile(4, carRecord(4, "[1, \"0\", 0]")),
         "assets/cars.json: car 4, skin 2: \"color\": must be [r, g, b] of numbers 0..1, got [1,\"0\",0]"},
        {true, carsFile(5, carRecord(5, "[255, 0, 0]")),
         "assets/cars.json: car 5, skin 2: \"color\": must be [r, g, b] of numbers 0..1, got [255,0,0]"},
        {true, carsFile(6, carRecord(6).replace(carRecord(6).find("4.5"), 3, "\"long\"")),
         "assets/cars.json: car 6: \"length\": must be a number, got \"long\""},
        {true, carsFile(14, carRecord(13)),
         "assets/cars.json: car 14: \"id\": ids must run 0, 1, 2, ... in order"},
        {true, carsFile(7, carRecord(7, "[1, 0, 0]", R"(, "unlockTime": 0)")),
         "assets/cars.json: car 7: \"unlockTime\": must be at least 1, got 0"},
        {true, carsFile(8, carRecord(8, "[1, 0, 0]", R"(, "unlockTime": "1 day")")),
         "assets/cars.json: car 8: \"unlockTime\": must be a whole number, got \"1 day\""},
        {true,
         R"({"cars": [{"id": 0, "name": "A", "body": "sedan", "length": 4, "width": 2, "height": 1,
              "rearAxle": -1, "skins": [{"price": 0, "color": [1, 0, 0]}]}]})",
         "assets/cars.json: car 0: \"skins\": every car has at least 5 skins"},
    };
    for (const Case& c : cases) {
        const std::string got = refusal([&] {
            if (c.cars)
                parseCars(c.text, "assets/cars.json");
            else
                parseLevels(c.text, "assets/levels.json");
        });
        // A trailing space marks an expected text that is only the start of the message, as the
        // JSON reader's own wording follows it. rfind from position 0 can match only at the very
        // start.
        if (c.message.back() == ' ')
            EXPECT_EQ(got.rfind(c.message, 0), 0u) << got;
        else
            EXPECT_EQ(got, c.message);
    }
}

TEST(TrackGenerator, SameSeedSameTrackOtherSeedOtherTrack) {
    TrackParams p = levels()[0].track;
    const TrackLayout a = generateTrack(p), b = generateTrack(p);
    ASSERT_EQ(a.centreline.size(), b.centreline.size());
    // Points are compared exactly, without a tolerance: the same parameters must give the same
    // track to the last bit.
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
        // There is one call for each bend, in the same order, and a finish call at the end. The
        // loop below pairs them by index, so a wrong count must stop the test.
        ASSERT_EQ(t.calls.size(), t.bends.size() + 1) << r.id;
        for (size_t i = 0; i < t.bends.size(); ++i) {
            const TrackBend& b = t.bends[i];
            const TrackCall& c = t.calls[i];
            EXPECT_LT(c.distance, b.startDistance) << r.id;
            EXPECT_GE(b.startDistance - c.distance, 1.0f) << r.id;
            // Grades run from 0 to 5, so bends with a negative direction use codes 0 to 5 and the
            // others 6 to 11. Radius 20 with direction -1 gives 0 + 5 = 5; radius 250 with
            // direction 1 gives 6 + 0 = 6.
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
        // Drift levels are driven by guide points on a closed lap, so the route and checkpoint
        // figures below are compared for rallies only.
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
        // At 60 km/h, or 16.67 m/s, a lap of 800 m takes 48 s; with the 12 s margin its countdown
        // would have to be above 60 s.
        const TrackLayout t = generateTrack(r.track);
        // This allows only float rounding, while the rally reference above may differ by up to
        // 0.06.
        EXPECT_FLOAT_EQ(r.reference, driftReferenceScale(t, 60.0f)) << r.id;
        // One lap at 60 km/h fits in the countdown, and the finish shows after one lap of points.
        EXPECT_LT(t.length / (60.0f / 3.6f) + 12.0f, r.driftTime) << r.id;
        EXPECT_EQ(r.guidePasses, r.guidePoints) << r.id;
    }
}

TEST(TrackGenerator, RibbonFacesUpAndCircuitsClose) {
    // The list counts from 0: index 3 is level 4, a rally stage, and index 7 is level 8, a drift
    // circuit.
    const TrackLayout stage = generateTrack(levels()[3].track);
    auto mesh = stage.ribbonMesh("road");
    EXPECT_EQ(mesh->vertexCount(), static_cast<int>(stage.centreline.size() * 2));
    // For a unit normal, y above 0.99 means a tilt of less than about 8 degrees.
    for (const auto& n : mesh->normals()) ASSERT_GT(n.y, 0.99f);
    const TrackLayout lap = generateTrack(levels()[7].track);
    // The last point does not have to repeat the first; the gap that closes the lap only has to
    // stay under one and a half steps.
    EXPECT_LT(glm::length(lap.centreline.back() - lap.centreline.front()), kTrackStep * 1.5f);
    // Distances past the end of a circuit wrap round, so 10 m beyond a full lap is the point 10 m
    // after the start.
    EXPECT_NEAR(lap.pointAt(lap.length + 10.0f).x, lap.pointAt(10.0f).x, 1e-3f);
}

}  // namespace contenttest
