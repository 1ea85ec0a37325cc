#pragma once
// A recorded run: what the game said about it when recording started, whether its time keys are
// milliseconds, and its samples in recording order. The last sample is the stop sample: its key
// is the total recording time and playback uses it only as the end time.
//
// JSON form (also the "replay_data" object of a submitted score):
//   {"game_data": {"game_type": "timedrace"}, "time_type": true,
//    "interval_data": [{"i": "0", "d": "120"}, ..., {"i": "61234", "d": null}]}

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Tolvyn::Tourney::Data {
class IAPIReplayData;
}

namespace Tolvyn::Tourney::Connector {

/// One sample: the time key (elapsed recording time in whole milliseconds as decimal digits, or a
/// key the game supplied) and the game's data (none: written as JSON null).
struct IntervalData {
    std::string i;
    std::optional<std::string> d;

    IntervalData() = default;
    IntervalData(std::string key, std::optional<std::string> data) : i(std::move(key)), d(std::move(data)) {}
};

struct ReplayData {
    std::map<std::string, std::string> gameData;
    bool timeInMilliseconds = true;
    std::vector<IntervalData> intervalData;

    /// The JSON form, keys in the order above.
    nlohmann::ordered_json ToJson() const;
    std::string ToJsonText() const { return ToJson().dump(); }
    /// Copies a replay as the service sent it (game data, time flag, every sample in order). A
    /// sample whose data came as null or empty text has no data.
    static std::shared_ptr<ReplayData> FromWire(const Tolvyn::Tourney::Data::IAPIReplayData& wire);
    /// Reads a replay's JSON text as the service's replay record; throws
    /// Tolvyn::Wire::WireFormatError when it does not read as one.
    static std::shared_ptr<Tolvyn::Tourney::Data::IAPIReplayData> ReadWire(const std::string& json);
};

/// A time key as a number: every "," and "/" counts as a decimal mark, the rest is read in the
/// invariant culture (digits with at most one mark, an optional leading sign). None when the key
/// is not a decimal number.
std::optional<double> ParseTimeKey(const std::string& key);

/// A key's time in seconds: key / 1000 for millisecond replays, the key itself otherwise.
std::optional<double> TimeKeySeconds(const std::string& key, bool timeInMilliseconds);

/// Why a replay cannot be played back (no samples, or a time key that is not a decimal number,
/// naming the sample), or none when it can.
std::optional<std::string> ReplayPlaybackProblem(const ReplayData& replay);

}  // namespace Tolvyn::Tourney::Connector
