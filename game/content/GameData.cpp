#include "game/content/GameData.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "game/content/EmbeddedData.h"

namespace game::content {

using nlohmann::json;

namespace {

[[noreturn]] void fail(const std::string& file, const std::string& where, const std::string& what) {
    throw std::runtime_error(file + ": " + where + ": " + what);
}

template <class T>
T need(const json& j, const char* key, const std::string& file, const std::string& where) {
    if (!j.contains(key)) fail(file, where, std::string("missing \"") + key + "\"");
    try {
        return j.at(key).get<T>();
    } catch (const json::exception&) {
        fail(file, where, std::string("\"") + key + "\" has the wrong type");
    }
}

void range2(const json& t, const char* key, float& lo, float& hi, const std::string& where) {
    if (!t.contains(key)) return;
    const json& a = t.at(key);
    if (!a.is_array() || a.size() != 2 || !a[0].is_number() || !a[1].is_number())
        fail("levels.json", where, std::string("\"") + key + "\" must be [low, high]");
    lo = a[0].get<float>();
    hi = a[1].get<float>();
    if (lo > hi || lo <= 0)
        fail("levels.json", where, std::string("\"") + key + "\" must be 0 < low <= high");
}

}  // namespace

bool weatherFromName(const std::string& name, lvlWeather& out) {
    static const std::pair<const char*, lvlWeather> names[] = {
        {"sunny1", lvlWeather::sunny1}, {"sunny2", lvlWeather::sunny2},   {"foggy1", lvlWeather::foggy1},
        {"foggy2", lvlWeather::foggy2}, {"cloudy1", lvlWeather::cloudy1}, {"sunset1", lvlWeather::sunset1},
        {"sunny3", lvlWeather::sunny3}};
    for (const auto& [n, w] : names)
        if (name == n) {
            out = w;
            return true;
        }
    return false;
}

std::vector<LevelRecord> parseLevels(const std::string& text) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        fail("levels.json", "file", e.what());
    }
    if (!root.contains("levels") || !root["levels"].is_array())
        fail("levels.json", "file", "missing \"levels\" array");
    std::vector<LevelRecord> out;
    for (const json& j : root["levels"]) {
        const std::string where = "level " + std::to_string(out.size() + 1);
        LevelRecord r;
        r.id = need<int>(j, "id", "levels.json", where);
        if (r.id != static_cast<int>(out.size()) + 1)
            fail("levels.json", where, "ids must run 1..32 in order");
        if (!weatherFromName(need<std::string>(j, "weather", "levels.json", where), r.weather))
            fail("levels.json", where, "unknown weather");
        const std::string mode = need<std::string>(j, "mode", "levels.json", where);
        if (mode != "rally" && mode != "drift")
            fail("levels.json", where, "mode must be \"rally\" or \"drift\"");
        r.drift = mode == "drift";
        if (r.drift != (r.id % 8 == 0))
            fail("levels.json", where, "the eighth level of each season is the drift level");
        r.driftTime = need<float>(j, "driftTime", "levels.json", where);
        r.checkpoints = need<int>(j, "checkpoints", "levels.json", where);
        r.boards = need<int>(j, "boards", "levels.json", where);
        r.reference = need<float>(j, "reference", "levels.json", where);
        const std::string dir = need<std::string>(j, "direction", "levels.json", where);
        if (dir != "forward" && dir != "backwards")
            fail("levels.json", where, "direction must be \"forward\" or \"backwards\"");
        r.backwards = dir == "backwards";
        r.startPoint = need<int>(j, "startPoint", "levels.json", where);
        if (r.drift && r.driftTime <= 0)
            fail("levels.json", where, "a drift level needs a positive driftTime");
        if (!r.drift && r.checkpoints < 2)
            fail("levels.json", where, "a rally level needs at least 2 checkpoints");
        if (r.reference <= 0) fail("levels.json", where, "reference must be positive");
        if (j.contains("driftGuide")) {
            const json& g = j["driftGuide"];
            r.guidePoints = need<int>(g, "points", "levels.json", where);
            r.guideLoop = need<bool>(g, "loop", "levels.json", where);
            r.guidePasses = need<int>(g, "passes", "levels.json", where);
        }
        const json& t = j.contains("track") ? j["track"] : json::object();
        if (!t.is_object()) fail("levels.json", where, "\"track\" must be an object");
        r.track.seed = need<uint32_t>(t, "seed", "levels.json", where);
        r.track.circuit = t.value("circuit", false);
        if (r.track.circuit != r.drift)
            fail("levels.json", where, "drift levels use a circuit, rally levels a stage");
        r.track.bends = t.value("bends", r.track.bends);
        range2(t, "straight", r.track.straightMin, r.track.straightMax, where);
        range2(t, "radius", r.track.radiusMin, r.track.radiusMax, where);
        range2(t, "angle", r.track.angleMin, r.track.angleMax, where);
        r.track.width = t.value("width", r.track.width);
        r.track.guidePoints = r.guidePoints;
        r.track.checkpoints = std::max(1, r.checkpoints - 1);
        out.push_back(r);
    }
    if (out.size() != 32)
        fail("levels.json", "file", "expected 32 levels, found " + std::to_string(out.size()));
    return out;
}

std::vector<CarRecord> parseCars(const std::string& text) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        fail("cars.json", "file", e.what());
    }
    if (!root.contains("cars") || !root["cars"].is_array())
        fail("cars.json", "file", "missing \"cars\" array");
    std::vector<CarRecord> out;
    for (const json& j : root["cars"]) {
        const std::string where = "car " + std::to_string(out.size());
        CarRecord c;
        c.id = need<int>(j, "id", "cars.json", where);
        if (c.id != static_cast<int>(out.size()))
            fail("cars.json", where, "ids must run 0, 1, 2, ... in order");
        c.name = need<std::string>(j, "name", "cars.json", where);
        const std::string body = need<std::string>(j, "body", "cars.json", where);
        if (body != "sedan" && body != "hatchback")
            fail("cars.json", where, "body must be \"sedan\" or \"hatchback\"");
        c.hatchback = body == "hatchback";
        c.length = need<float>(j, "length", "cars.json", where);
        c.width = need<float>(j, "width", "cars.json", where);
        c.height = need<float>(j, "height", "cars.json", where);
        c.rearAxle = need<float>(j, "rearAxle", "cars.json", where);
        if (j.contains("physics")) {
            try {
                c.physics = engine::vehicle::CarSpec::FromJson(j["physics"]);
            } catch (const std::invalid_argument& e) {
                fail("cars.json", where, e.what());
            }
        }
        if (!j.contains("skins") || !j["skins"].is_array())
            fail("cars.json", where, "missing \"skins\" array");
        for (const json& s : j["skins"]) {
            SkinRecord sk;
            sk.price = need<int>(s, "price", "cars.json", where);
            const json& col = s.contains("color") ? s["color"] : json();
            if (!col.is_array() || col.size() != 3) fail("cars.json", where, "skin colour must be [r, g, b]");
            sk.color = engine::Color(col[0].get<float>(), col[1].get<float>(), col[2].get<float>(), 1.0f);
            if (sk.price < 0) fail("cars.json", where, "prices are not negative");
            c.skins.push_back(sk);
        }
        if (c.skins.size() < 5) fail("cars.json", where, "every car has at least 5 skins");
        const bool shouldBeHb = c.id >= 14 && c.id <= 17;
        if (c.hatchback != shouldBeHb)
            fail("cars.json", where, "cars 14 to 17, and only they, are hatchbacks");
        out.push_back(c);
    }
    if (out.size() < 18)
        fail("cars.json", "file", "expected at least 18 cars, found " + std::to_string(out.size()));
    return out;
}

const std::vector<LevelRecord>& levels() {
    static const std::vector<LevelRecord> all = parseLevels(embeddedLevelsJson());
    return all;
}

const std::vector<CarRecord>& cars() {
    static const std::vector<CarRecord> all = parseCars(embeddedCarsJson());
    return all;
}

const LevelRecord* levelById(int id) {
    const auto& all = levels();
    if (id < 1 || id > static_cast<int>(all.size())) return nullptr;
    return &all[static_cast<size_t>(id - 1)];
}

TrackParams trackParamsOf(const LevelRecord& r) {
    return r.track;
}

}  // namespace game::content
