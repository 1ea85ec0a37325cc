/*
 * Converts a recorded run to JSON and from the service's record, and reads its time keys as
 * numbers. ParseTimeKey is the base of the time functions: TimeKeySeconds scales its result, and
 * ReplayPlaybackProblem runs it over every sample so that playback can rely on the keys.
 */
#include "tournament/connector/ReplayData.h"

#include <cmath>

#include "tournament/client/TourneyRecords.h"

namespace Tolvyn::Tourney::Connector {

// The ordered JSON type writes keys in the order they are inserted here, so moving these
// statements changes the output text.
nlohmann::ordered_json ReplayData::ToJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    nlohmann::ordered_json game = nlohmann::ordered_json::object();
    for (const auto& [k, v] : gameData) game[k] = v;
    out["game_data"] = std::move(game);
    out["time_type"] = timeInMilliseconds;
    nlohmann::ordered_json samples = nlohmann::ordered_json::array();
    for (const auto& s : intervalData) {
        nlohmann::ordered_json one = nlohmann::ordered_json::object();
        one["i"] = s.i;
        if (s.d)
            one["d"] = *s.d;
        else
            one["d"] = nullptr;
        samples.push_back(std::move(one));
    }
    out["interval_data"] = std::move(samples);
    return out;
}

std::shared_ptr<ReplayData> ReplayData::FromWire(const Tolvyn::Tourney::Data::IAPIReplayData& wire) {
    auto r = std::make_shared<ReplayData>();
    for (const auto& [k, v] : wire.GameData()) r->gameData[k] = v;
    r->timeInMilliseconds = wire.TimeInMilliseconds();
    r->intervalData.reserve(wire.IntervalData().size());
    for (const auto& s : wire.IntervalData()) {
        std::optional<std::string> d;
        // Empty text becomes no data, so ToJson writes such a sample back as null.
        if (!s->data().empty()) d = s->data();
        r->intervalData.emplace_back(s->interval(), std::move(d));
    }
    return r;
}

std::shared_ptr<Tolvyn::Tourney::Data::IAPIReplayData> ReplayData::ReadWire(const std::string& json) {
    return Tolvyn::Wire::Read<Tolvyn::Tourney::Data::APIReplayData>(json);
}

// Does not depend on the locale. "-12,5" gives whole 12 and frac 0.5, so -12.5; "1/5" is 1.5, not
// a fraction. A second mark, a space or an exponent gives none.
std::optional<double> ParseTimeKey(const std::string& key) {
    // The length limit also keeps the value well inside the range of a double.
    if (key.empty() || key.size() > 32) return std::nullopt;
    size_t pos = 0;
    bool negative = false;
    if (key[0] == '-' || key[0] == '+') {
        negative = key[0] == '-';
        pos = 1;
    }
    double whole = 0, frac = 0, scale = 1;
    bool mark = false, digits = false;
    for (; pos < key.size(); ++pos) {
        const char c = key[pos];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (mark) {
                scale /= 10;
                frac += (c - '0') * scale;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else if ((c == '.' || c == ',' || c == '/') && !mark) {
            mark = true;
        } else {
            return std::nullopt;
        }
    }
    // Rejects keys with only a sign or a mark, such as "-" or "."; "5." and ".5" pass.
    if (!digits) return std::nullopt;
    const double v = whole + frac;
    return negative ? -v : v;
}

std::optional<double> TimeKeySeconds(const std::string& key, bool timeInMilliseconds) {
    const std::optional<double> t = ParseTimeKey(key);
    if (!t) return std::nullopt;
    // "61234" is 61.234 seconds in a millisecond replay.
    return timeInMilliseconds ? *t / 1000.0 : *t;
}

std::optional<std::string> ReplayPlaybackProblem(const ReplayData& replay) {
    if (replay.intervalData.empty()) return std::string("the replay has no samples");
    // Stops at the first unreadable key and reports its zero-based sample number.
    for (size_t k = 0; k < replay.intervalData.size(); ++k)
        if (!ParseTimeKey(replay.intervalData[k].i))
            return "the time key \"" + replay.intervalData[k].i + "\" of sample " + std::to_string(k) +
                   " is not a decimal number";
    return std::nullopt;
}

}  // namespace Tolvyn::Tourney::Connector
