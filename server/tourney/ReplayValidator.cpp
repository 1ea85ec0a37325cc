/*
 * Turns the JSON of a recorded run into a new object built piece by piece, or throws at the first
 * part that breaks a rule. check() takes the descriptive texts, then the time unit, then the
 * samples, because the unit decides how timeKeyMs() reads each sample's key. The last key read
 * becomes the run's duration, so the order and length checks rest on the same numbers.
 */
#include "tourney/ReplayValidator.h"

#include "tourney/ApiError.h"
#include "tourney/Validation.h"

#include <cmath>

namespace tourney {

using nlohmann::json;
using nlohmann::ordered_json;

// Walks the key once, keeping whole and fraction apart, and multiplies by 1000 when the key counts
// in seconds: "12.5" gives 12.5 as milliseconds and 12500 as seconds. A sign, an exponent, a blank
// or a second mark gives nullopt.
std::optional<double> ReplayValidator::timeKeyMs(const std::string& key, bool milliseconds) {
    if (key.empty() || key.size() > 16) return std::nullopt;
    double whole = 0, frac = 0, scale = 1;
    bool seenMark = false, digits = false;
    for (char c : key) {
        if (c >= '0' && c <= '9') {
            digits = true;
            if (seenMark) {
                scale /= 10;
                frac += (c - '0') * scale;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else if ((c == '.' || c == ',' || c == '/') && !seenMark && digits) {
            seenMark = true;
        } else {
            return std::nullopt;
        }
    }
    // A mark needs digits on both sides: ".5" already failed in the loop, and "5." fails here.
    if (!digits || key.back() == '.' || key.back() == ',' || key.back() == '/') return std::nullopt;
    const double v = whole + frac;
    return milliseconds ? v : v * 1000.0;
}

std::optional<ValidReplay> ReplayValidator::check(const json& value, int maxSamples,
                                                  std::int64_t maxDurationMs) {
    // Null is accepted and gives nullopt, while any other value that is not an object throws.
    if (value.is_null()) return std::nullopt;
    if (!value.is_object()) throw ApiError::badRequest("\"replay_data\" must be an object or null");
    ValidReplay out;
    ordered_json gameData = ordered_json::object();
    if (auto it = value.find("game_data"); it != value.end() && !it->is_null()) {
        if (!it->is_object() || it->size() > 32)
            throw ApiError::badRequest("\"replay_data.game_data\" must be an object of at most 32 texts");
        for (auto g = it->begin(); g != it->end(); ++g) {
            if (!g.value().is_string() || g.key().size() > 64 ||
                g.value().get_ref<const std::string&>().size() > 256)
                throw ApiError::badRequest("\"replay_data.game_data\" values must be short texts");
            gameData[g.key()] = g.value();
        }
    }
    bool ms = true;
    if (auto it = value.find("time_type"); it != value.end() && !it->is_null()) {
        if (!it->is_boolean()) throw ApiError::badRequest("\"replay_data.time_type\" must be true or false");
        ms = it->get<bool>();
    }
    auto it = value.find("interval_data");
    if (it == value.end() || !it->is_array() || it->empty())
        throw ApiError::badRequest("\"replay_data.interval_data\" must be a list of samples");
    if (it->size() > static_cast<std::size_t>(maxSamples))
        throw ApiError::badRequest("\"replay_data\" has more than " + std::to_string(maxSamples) +
                                   " samples");
    ordered_json samples = ordered_json::array();
    // Starting at zero lets the first key be 0; equal neighbours pass, since only a smaller key is
    // refused.
    double last = 0;
    for (const auto& s : *it) {
        if (!s.is_object()) throw ApiError::badRequest("each replay sample must be an object");
        auto i = s.find("i");
        if (i == s.end() || !i->is_string())
            throw ApiError::badRequest("each replay sample needs a time key \"i\"");
        const auto t = timeKeyMs(i->get<std::string>(), ms);
        if (!t) throw ApiError::badRequest("replay time keys must be decimal numbers");
        if (*t < last) throw ApiError::badRequest("replay time keys must not decrease");
        last = *t;
        ordered_json sample;
        sample["i"] = *i;
        auto d = s.find("d");
        if (d == s.end() || d->is_null()) {
            // A missing "d" and a null one are both stored as null, so each stored sample has both
            // fields.
            sample["d"] = nullptr;
        } else if (d->is_string() && d->get_ref<const std::string&>().size() <= 256 &&
                   Validation::printableLength(d->get<std::string>()) >= 0) {
            sample["d"] = *d;
        } else {
            throw ApiError::badRequest("replay sample data \"d\" must be short text or null");
        }
        samples.push_back(std::move(sample));
    }
    if (last > static_cast<double>(maxDurationMs))
        throw ApiError::badRequest("the replay is longer than allowed");
    // The keys do not decrease, so the last is the largest; 1500.7 is stored as 1500, after the
    // limit was tested on the unrounded value.
    out.durationMs = static_cast<std::int64_t>(std::floor(last));
    out.lastSample = samples.back();
    out.replay["game_data"] = std::move(gameData);
    out.replay["time_type"] = ms;
    out.replay["interval_data"] = std::move(samples);
    return out;
}

}  // namespace tourney
