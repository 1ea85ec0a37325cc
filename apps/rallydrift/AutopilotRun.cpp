/*
 * Plays one level with the autopilot at the wheel and returns the outcome as JSON.
 * RunAutopilotRace checks the options, writes the choices into in-memory PlayerPrefs, seeds the
 * random numbers, then builds an engine, loads the level's map and steps it at a fixed frame
 * length. Those settings are global, so they have to be in place before the scene loads. The
 * result is read from the RallyProgress instance while the engine is still alive, and CarPoseJson
 * adds the car's pose when the state is asked for.
 */
#include "AutopilotRun.h"

#include <cstring>
#include <stdexcept>

#include "game/common/PrefKeys.h"
#include "game/content/GameContent.h"
#include "game/content/GameData.h"
#include "game/content/MapCar.h"
#include "game/content/MapScene.h"
#include "game/driving/DriftRaceController.h"
#include "game/driving/RallyProgress.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/ICarController.h"

namespace {

using nlohmann::ordered_json;

// The caller passes the start value h, so the hash of one block can be carried on into the next.
// Each byte is mixed in before the multiplication, which makes the result depend on byte order.
uint64_t fnv1a(const void* data, size_t size, uint64_t h) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

std::string textOf(const engine::Ref<engine::Text>& t) {
    return t ? t->text() : std::string();
}

// Levels run in groups of eight per season, and the last of each group is the drift level. Level 8
// gives season 1 and drift, level 9 gives season 2 and rally, level 32 gives season 4 and drift.
std::string mapSceneOf(int level) {
    const int season = (level - 1) / 8 + 1;
    const bool drift = level % 8 == 0;
    for (const auto& m : game::content::mapScenes())
        if (m.season == season && m.drift == drift) return m.name;
    throw std::invalid_argument("no map scene for level " + std::to_string(level));
}

}  // namespace

ordered_json CarPoseJson(const engine::Engine& engine) {
    auto* car = engine.FindObjectOfType<engine::vehicle::ICarController>(true);
    if (!car) return nullptr;
    const engine::Vector3 p = car->transform()->position();
    const engine::Quaternion q = car->transform()->rotation();
    // Seven floats lie side by side without padding, so the hash covers 28 bytes of pose and
    // nothing else. Equal hashes need equal bits: 0.0 and -0.0 compare equal but hash differently.
    const float bits[7] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z};
    const uint64_t h = fnv1a(bits, sizeof bits, 1469598103934665603ull);
    // Sixteen hex digits and the terminating zero; the format pads short values with leading
    // zeros.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    ordered_json out;
    out["position"] = {p.x, p.y, p.z};
    out["rotation"] = {q.w, q.x, q.y, q.z};
    out["hash"] = hex;
    return out;
}

ordered_json RunAutopilotRace(const AutopilotRunOptions& o) {
    const auto& levels = game::content::levels();
    if (o.level < 1 || o.level > static_cast<int>(levels.size()))
        throw std::invalid_argument("--level needs a level 1.." + std::to_string(levels.size()) + ", got " +
                                    std::to_string(o.level));
    const int carCount = static_cast<int>(game::content::cars().size());
    if (o.car < 0 || o.car >= carCount)
        throw std::invalid_argument("--car needs a car 0.." + std::to_string(carCount - 1) + ", got " +
                                    std::to_string(o.car));
    const std::string scene = mapSceneOf(o.level);
    // The reported mode comes from the level table, while mapSceneOf derives drift from the level
    // number. A change to one has to be matched in the other.
    const bool drift = levels[static_cast<size_t>(o.level - 1)].drift;

    engine::PlayerPrefs::UseMemory();
    engine::PlayerPrefs::SetInt(game::PrefKeys::kFirstOpen, 1);
    // The stored level counts from 0, so level 1 is kept as 0.
    engine::PlayerPrefs::SetInt(game::PrefKeys::kSelectedLevel, o.level - 1);
    engine::PlayerPrefs::SetInt(game::PrefKeys::kCar, o.car);
    engine::PlayerPrefs::SetInt(game::PrefKeys::kIsFreeRide, 0);
    engine::Random::InitState(o.seed);

    const game::content::MapCarDriver before = game::content::mapCarDriver();
    // The driver choice is a global that holds only while the engine is set up and the scene
    // loads; the earlier value is put back right after.
    game::content::mapCarDriver() = game::content::MapCarDriver::Autopilot;
    ordered_json out;
    {
        engine::Engine eng;
        RegisterGameContent(eng);
        // Nothing is drawn: canvases keep their texts but skip the layout of rectangles.
        eng.sceneLoaded().Subscribe([&eng](const engine::Scene&) {
            for (auto* c : eng.FindObjectsOfType<engine::Canvas>(true)) c->setEnabled(false);
        });
        eng.loadSceneNow(scene);
        game::content::mapCarDriver() = before;

        long frames = 0;
        double endedAt = -1;
        while (true) {
            // A frame limit replaces both other ways to stop: the run then goes on past the finish
            // and past maxGameSeconds until the count is reached.
            if (o.frames && frames >= *o.frames) break;
            // Looked up anew on each pass and allowed to be null, so the loop also runs while
            // there is no race object.
            game::RallyProgress* rp = game::RallyProgress::Instance.get();
            if (!o.frames) {
                if (rp && rp->finish && endedAt < 0) endedAt = eng.time().time;
                // A second after the end the result table is complete (a drift time-out in a
                // tournament takes one more frame).
                if (endedAt >= 0 && eng.time().time - endedAt > 1.0) break;
                if (eng.time().time > o.maxGameSeconds) break;
            }
            eng.Frame(o.frameSeconds);
            ++frames;
        }

        game::RallyProgress* rp = game::RallyProgress::Instance.get();
        out["level"] = o.level;
        out["mode"] = drift ? "drift" : "rally";
        out["car"] = o.car;
        out["seed"] = o.seed;
        out["finished"] = rp && rp->finish;
        if (rp) {
            out["rank"] = rp->playerRank;
            // A race cut short reports false here, whatever missionComplete holds at that moment.
            out["missionComplete"] = rp->finish && rp->missionComplete;
            if (drift)
                out["driftScore"] = rp->playerDriftScore;
            else
                out["time"] = textOf(rp->raceTimeText) + textOf(rp->raceSplitSecondsTimeText);
            out["raceSeconds"] = rp->raceTime;
            ordered_json table = ordered_json::array();
            // The name list sets the row count, so the rank and time lists must be at least as
            // long.
            for (size_t i = 0; i < rp->finalListName.size(); ++i)
                table.push_back({{"rank", textOf(rp->finalListRank[i])},
                                 {"name", textOf(rp->finalListName[i])},
                                 {"time", textOf(rp->finalListTime[i])}});
            out["table"] = table;
        }
        if (o.printState) {
            ordered_json state;
            state["scene"] = eng.activeScene().name;
            state["frames"] = eng.time().frameCount;
            state["time"] = eng.time().time;
            state["car"] = CarPoseJson(eng);
            out["state"] = state;
        }
    }
    return out;
}
