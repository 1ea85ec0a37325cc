#pragma once
// Records one run as timed samples. The facade makes a new recorder for every StartRecording and
// runs its timer routine on the facade's object. The clock is the sum of the frames' scaled
// times since the start, so paused game time (time scale 0) is not recorded.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Routine.h"
#include "tournament/connector/ReplayData.h"

namespace Tolvyn::Tourney::Connector {

class ReplayRecorder {
public:
    ReplayData replayData;
    bool IsRecording = false;
    /// Seconds of game time since the start.
    float recordingTimer = 0;

    void StartRecording(const std::map<std::string, std::string>& _gameData);
    /// The timer of `recorder`: once per frame while it records, adds the frame's scaled time
    /// (when the time scale is above 0). Ends at the first frame on which recording has stopped.
    /// The routine holds the recorder.
    static engine::Routine StartRecordingTimer(std::shared_ptr<ReplayRecorder> recorder);
    /// Appends a sample keyed by `_keyValue` when given, else by the elapsed whole milliseconds.
    void AddNewData(std::optional<std::string> _data, std::optional<std::string> _keyValue);
    /// Appends the stop sample (always keyed by the elapsed time) and stops.
    void StopRecording(std::optional<std::string> _data, std::optional<std::string> _keyValue);
    ReplayData& GetCurrentReplay() { return replayData; }

    /// floor(recordingTimer × 1000) in decimal digits.
    std::string elapsedKey() const;
};

}  // namespace Tolvyn::Tourney::Connector
