/*
 * Collects timed samples between StartRecording and StopRecording. StartRecordingTimer must be
 * started after StartRecording, since it ends on the first frame that finds IsRecording false; its
 * clock supplies the keys through elapsedKey.
 */
#include "tournament/connector/ReplayRecorder.h"

#include <climits>
#include <cmath>

#include "platform/core/Time.h"

namespace Tolvyn::Tourney::Connector {

void ReplayRecorder::StartRecording(const std::map<std::string, std::string>& gameData) {
    replayData = ReplayData{};
    replayData.gameData = gameData;
    replayData.timeInMilliseconds = true;
    IsRecording = true;
}

engine::Routine ReplayRecorder::StartRecordingTimer(std::shared_ptr<ReplayRecorder> recorder) {
    for (;;) {
        // Waiting first leaves the starting frame's time out of the clock.
        co_await engine::NextFrame{};
        if (!recorder->IsRecording) co_return;
        if (engine::Time::timeScale() > 0) recorder->recordingTimer += engine::Time::deltaTime();
    }
}

std::string ReplayRecorder::elapsedKey() const {
    // Rounds down, so 1.2349 seconds gives "1234".
    const double ms = std::floor(static_cast<double>(recordingTimer) * 1000.0);
    // A 32-bit key, as the replay format has it; the clock cannot run backwards.
    const long long key = ms <= 0 ? 0 : ms >= INT_MAX ? INT_MAX : static_cast<long long>(ms);
    return std::to_string(key);
}

void ReplayRecorder::AddNewData(std::optional<std::string> data, std::optional<std::string> keyValue) {
    std::string key = keyValue ? std::move(*keyValue) : elapsedKey();
    replayData.intervalData.emplace_back(std::move(key), std::move(data));
}

void ReplayRecorder::StopRecording(std::optional<std::string> data, std::optional<std::string>) {
    // The key must be taken before recordingTimer is cleared below, or the stop sample would read
    // 0.
    replayData.intervalData.emplace_back(elapsedKey(), std::move(data));
    IsRecording = false;
    recordingTimer = 0;
}

}  // namespace Tolvyn::Tourney::Connector
