/*
 * Turns the text of the level and car files into checked records, and stops with a DataError at
 * the first wrong value. parseLevels and parseCars parse the whole text, wrap the root in a
 * RecordReader and make a further reader for each list entry and nested object. Each reader
 * carries the file and a place such as "level 3, track", which its messages quote. The typed
 * getters reach their value through need, so a missing key fails there; optional keys are asked
 * for with has first. Rules that span several fields are checked by the two parse functions.
 */
#include "game/content/GameRecords.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace game::content {

using nlohmann::json;

namespace {

std::string quoted(const char* key) {
    return std::string("\"") + key + "\"";
}

std::string limitsText(const NumberLimits& l) {
    std::ostringstream o;
    if (l.min && l.max)
        o << "between " << *l.min << " and " << *l.max;
    else if (l.min)
        o << "at least " << *l.min;
    else if (l.max)
        o << "at most " << *l.max;
    return o.str();
}

// Both bounds are inclusive and a bound that is not set lets the value pass, so {.min = 0} accepts
// 0 and has no upper end.
bool within(double v, const NumberLimits& l) {
    return (!l.min || v >= *l.min) && (!l.max || v <= *l.max);
}

/// A short view of a wrong value for messages.
std::string shown(const json& v) {
    std::string s = v.dump();
    // The cut keeps 37 characters and adds three dots, so the result has 40 at most.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

json parseFile(const std::string& text, const std::string& file) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        // The library's own error is turned into a DataError, so callers have one type to catch
        // and the message names the file.
        throw DataError(file + ": not valid JSON: " + e.what());
    }
}

}  // namespace

RecordReader::RecordReader(const json& record, std::string file, std::string where)
    : j_(record), file_(std::move(file)), where_(std::move(where)) {}

// Always throws, which is why oneOf can end in a call to it with no return after it. A missing id
// in the third level reads: assets/levels.json: level 3: "id": missing.
void RecordReader::fail(const char* key, const std::string& what) const {
    throw DataError(file_ + ": " + where_ + ": " + quoted(key) + ": " + what);
}

void RecordReader::failRecord(const std::string& what) const {
    throw DataError(file_ + ": " + where_ + ": " + what);
}

// A key whose value is null counts as present, so an optional setting must be left out, not set to
// null.
bool RecordReader::has(const char* key) const {
    return j_.is_object() && j_.contains(key);
}

const json& RecordReader::need(const char* key) const {
    // Checked before the key, so a list entry that is a bare number is reported as a wrong record
    // and not as a missing key.
    if (!j_.is_object()) failRecord("must be an object, got " + shown(j_));
    if (!j_.contains(key)) fail(key, "missing");
    return j_.at(key);
}

int RecordReader::integer(const char* key, const NumberLimits& limits) const {
    const json& v = need(key);
    if (!v.is_number_integer()) fail(key, "must be a whole number, got " + shown(v));
    // Read into a wider type first, so that 3000000000 is refused here and not cut down to some
    // other int. A value written as 2.0 has already failed, being a fraction type in JSON.
    const long long n = v.get<long long>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        fail(key, "out of range, got " + shown(v));
    if (!within(static_cast<double>(n), limits))
        fail(key, "must be " + limitsText(limits) + ", got " + shown(v));
    return static_cast<int>(n);
}

float RecordReader::number(const char* key, const NumberLimits& limits) const {
    const json& v = need(key);
    if (!v.is_number()) fail(key, "must be a number, got " + shown(v));
    // Whole numbers are accepted too. The limits are tested on the double, before rounding to
    // float could move a value across a bound.
    const double d = v.get<double>();
    if (!std::isfinite(d) || !within(d, limits))
        fail(key, "must be " + limitsText(limits) + ", got " + shown(v));
    return static_cast<float>(d);
}

bool RecordReader::boolean(const char* key) const {
    const json& v = need(key);
    if (!v.is_boolean()) fail(key, "must be true or false, got " + shown(v));
    return v.get<bool>();
}

std::string RecordReader::text(const char* key) const {
    const json& v = need(key);
    if (!v.is_string()) fail(key, "must be a text, got " + shown(v));
    return v.get<std::string>();
}

std::string RecordReader::oneOf(const char* key, std::initializer_list<const char*> accepted) const {
    const std::string value = text(key);
    std::string names;
    for (const char* a : accepted) {
        // The match is exact, including upper and lower case. The names gathered on the way serve
        // only the error message.
        if (value == a) return value;
        names += std::string(names.empty() ? "" : ", ") + a;
    }
    fail(key, "must be one of " + names + ", got \"" + value + "\"");
}

std::pair<float, float> RecordReader::range(const char* key, const NumberLimits& limits) const {
    const json& v = need(key);
    // The order matters: type and size are settled before the two elements are touched.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        fail(key, "must be [low, high] of numbers, got " + shown(v));
    const double lo = v[0].get<double>(), hi = v[1].get<double>();
    // Equal ends are allowed, so [5, 5] passes as a fixed value while [6, 5] fails.
    if (!(lo <= hi) || !within(lo, limits) || !within(hi, limits))
        fail(key, "must be [low, high] with low <= high, both " + limitsText(limits) + ", got " + shown(v));
    return {static_cast<float>(lo), static_cast<float>(hi)};
}

engine::Color RecordReader::colour(const char* key) const {
    const json& v = need(key);
    // The loop runs only while ok holds, so a value that is not a list of three is never indexed.
    // The file gives no alpha; the colour is made opaque.
    bool ok = v.is_array() && v.size() == 3;
    for (size_t i = 0; ok && i < 3; ++i)
        ok = v[i].is_number() && v[i].get<double>() >= 0.0 && v[i].get<double>() <= 1.0;
    if (!ok) fail(key, "must be [r, g, b] of numbers 0..1, got " + shown(v));
    return engine::Color(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), 1.0f);
}

const json& RecordReader::list(const char* key) const {
    const json& v = need(key);
    if (!v.is_array()) fail(key, "must be a list, got " + shown(v));
    return v;
}

RecordReader RecordReader::record(const char* key, const std::string& where) const {
    // A missing nested object is read as an empty one, so the error names the first key needed
    // inside it: a level without a track fails on "seed" in "level 1, track". The empty object is
    // static so that it outlives the reader returned.
    static const json empty = json::object();
    if (!has(key)) return RecordReader(empty, file_, where);
    const json& v = j_.at(key);
    if (!v.is_object()) fail(key, "must be an object, got " + shown(v));
    return RecordReader(v, file_, where);
}

// An unknown name returns false and leaves out unchanged.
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

std::vector<LevelRecord> parseLevels(const std::string& text, const std::string& file) {
    const json root = parseFile(text, file);
    const RecordReader top(root, file, "file");
    const json& all = top.list("levels");
    std::vector<LevelRecord> out;
    for (const json& j : all) {
        // The place in messages comes from the position in the list, since the id has not been
        // read yet and may itself be wrong.
        const RecordReader r(j, file, "level " + std::to_string(out.size() + 1));
        LevelRecord L;
        L.id = r.integer("id");
        // levelById uses the id as an index, so a gap, a duplicate or a swapped pair has to be
        // refused.
        if (L.id != static_cast<int>(out.size()) + 1) r.fail("id", "ids must run 1..32 in order");
        // The result can be ignored because oneOf lets through just the names weatherFromName
        // knows. A new weather must be added to both lists.
        weatherFromName(
            r.oneOf("weather", {"sunny1", "sunny2", "foggy1", "foggy2", "cloudy1", "sunset1", "sunny3"}),
            L.weather);
        L.drift = r.oneOf("mode", {"rally", "drift"}) == "drift";
        // This makes levels 8, 16, 24 and 32 the drift levels and refuses the mode in all others.
        if (L.drift != (L.id % 8 == 0)) r.fail("mode", "the eighth level of each season is the drift level");
        // Rally levels must give the key as well, but may set it to 0.
        L.driftTime = r.number("driftTime", {.min = 0});
        if (L.drift && L.driftTime <= 0) r.fail("driftTime", "a drift level needs a positive driftTime");
        L.checkpoints = r.integer("checkpoints", {.min = 0});
        if (!L.drift && L.checkpoints < 2)
            r.fail("checkpoints", "a rally level needs at least 2 checkpoints");
        L.boards = r.integer("boards", {.min = 0});
        L.reference = r.number("reference");
        // Tested apart from the limits because those are inclusive and would let 0 through.
        if (L.reference <= 0) r.fail("reference", "must be positive");
        L.backwards = r.oneOf("direction", {"forward", "backwards"}) == "backwards";
        L.startPoint = r.integer("startPoint", {.min = 0});
        // Without this object the guide fields keep the defaults of LevelRecord.
        if (r.has("driftGuide")) {
            const RecordReader g = r.record("driftGuide", r.where() + ", driftGuide");
            L.guidePoints = g.integer("points", {.min = 1});
            L.guideLoop = g.boolean("loop");
            L.guidePasses = g.integer("passes", {.min = 1});
        }
        const RecordReader t = r.record("track", r.where() + ", track");
        L.track.seed = static_cast<uint32_t>(t.integer("seed", {.min = 0}));
        // A missing key means a stage, so a drift level must state "circuit": true to pass the
        // next check.
        L.track.circuit = t.has("circuit") ? t.boolean("circuit") : false;
        if (L.track.circuit != L.drift) t.fail("circuit", "drift levels use a circuit, rally levels a stage");
        // This and the shape keys below are optional; one left out keeps the default in
        // TrackParams.
        if (t.has("bends")) L.track.bends = t.integer("bends", {.min = 1});
        if (t.has("straight"))
            std::tie(L.track.straightMin, L.track.straightMax) = t.range("straight", {.min = 1e-3});
        if (t.has("radius"))
            std::tie(L.track.radiusMin, L.track.radiusMax) = t.range("radius", {.min = 1e-3});
        if (t.has("angle")) std::tie(L.track.angleMin, L.track.angleMax) = t.range("angle", {.min = 1e-3});
        if (t.has("width")) L.track.width = t.number("width", {.min = 1});
        // Must stay after the driftGuide block, which may set guidePoints.
        L.track.guidePoints = L.guidePoints;
        // The track gets one checkpoint fewer than the level, but at least one: 5 becomes 4, and
        // the 0 a drift level may have becomes 1.
        L.track.checkpoints = std::max(1, L.checkpoints - 1);
        out.push_back(L);
    }
    if (out.size() != 32) top.fail("levels", "expected 32 levels, found " + std::to_string(out.size()));
    return out;
}

std::vector<CarRecord> parseCars(const std::string& text, const std::string& file) {
    const json root = parseFile(text, file);
    const RecordReader top(root, file, "file");
    const json& all = top.list("cars");
    std::vector<CarRecord> out;
    for (const json& j : all) {
        const RecordReader r(j, file, "car " + std::to_string(out.size()));
        CarRecord c;
        c.id = r.integer("id");
        // Car ids start at 0, unlike level ids, so here the id equals the index in the list.
        if (c.id != static_cast<int>(out.size())) r.fail("id", "ids must run 0, 1, 2, ... in order");
        c.name = r.text("name");
        c.hatchback = r.oneOf("body", {"sedan", "hatchback"}) == "hatchback";
        const bool shouldBeHb = c.id >= 14 && c.id <= 17;
        if (c.hatchback != shouldBeHb) r.fail("body", "cars 14 to 17, and only they, are hatchbacks");
        c.length = r.number("length", {.min = 0.5, .max = 20});
        c.width = r.number("width", {.min = 0.5, .max = 10});
        c.height = r.number("height", {.min = 0.3, .max = 10});
        c.rearAxle = r.number("rearAxle");
        // When given, the time is at least 1, so buildDailyTimers, which skips values of 0 and
        // below, makes a timer for it.
        if (r.has("unlockTime")) c.unlockTime = r.integer("unlockTime", {.min = 1});
        if (r.has("physics")) {
            try {
                // A physics object that FromJson refuses with invalid_argument is reported as a
                // DataError with the car's place.
                c.physics = engine::vehicle::CarSpec::FromJson(j["physics"]);
            } catch (const std::invalid_argument& e) {
                r.fail("physics", e.what());
            }
        }
        const json& skins = r.list("skins");
        for (const json& s : skins) {
            // The skin is added at the end of the loop body, so the size is its index: the first
            // is "skin 0".
            const RecordReader k(s, file, r.where() + ", skin " + std::to_string(c.skins.size()));
            SkinRecord sk;
            sk.price = k.integer("price", {.min = 0});
            sk.color = k.colour("color");
            c.skins.push_back(sk);
        }
        if (c.skins.size() < 5) r.fail("skins", "every car has at least 5 skins");
        out.push_back(c);
    }
    // Checked after the loop; together with the ids in order it makes sure that all four
    // hatchbacks, 14 to 17, are there. More cars may follow.
    if (out.size() < 18) top.fail("cars", "expected at least 18 cars, found " + std::to_string(out.size()));
    return out;
}

}  // namespace game::content
