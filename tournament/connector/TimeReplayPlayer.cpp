/*
 * Plays an opponent's recorded samples back as events, timed by a clock of its own.
 * SetOpponentReplayData supplies the run, PlayOpponentReplay checks it and starts the playback
 * routine, and Update advances playingTimer, which the routine compares with each key.
 */
#include "tournament/connector/TimeReplayPlayer.h"

#include "platform/core/Time.h"
#include "tournament/client/Debug.h"
#include "tournament/client/TourneyRecords.h"

namespace Tolvyn::Tourney::Connector {

using Tolvyn::Common::Debug;

void TimeReplayPlayer::SetOpponentReplayData(
    const std::shared_ptr<Tolvyn::Tourney::Data::IAPIReplayData>& data) {
    opponentReplayData = data ? ReplayData::FromWire(*data) : nullptr;
}

bool TimeReplayPlayer::PlayOpponentReplay() {
    if (!opponentReplayData || opponentReplayData->intervalData.empty()) return false;
    if (auto problem = ReplayPlaybackProblem(*opponentReplayData)) {
        Debug::LogError("Opponent replay cannot be played: " + *problem);
        return false;
    }
    // Stops only the routine; StopPlayingReplay would also drop the replay about to be played.
    if (replayCoroutine) StopCoroutine(replayCoroutine);
    playingTimer = 0;
    playingReplay = true;
    replayCoroutine = StartCoroutine(playback(opponentReplayData));
    return true;
}

void TimeReplayPlayer::Update() {
    if (playingReplay && engine::Time::timeScale() > 0) playingTimer += engine::Time::deltaTime();
}

// The routine holds its own reference, so the samples outlive a reset of opponentReplayData.
engine::Routine TimeReplayPlayer::playback(std::shared_ptr<ReplayData> replay) {
    Debug::Log("Starting Opponent Replay");
    const size_t n = replay->intervalData.size();
    const bool ms = replay->timeInMilliseconds;
    size_t played = 0;
    // Keys were checked before the start, so every threshold reads.
    auto threshold = [&](size_t k) { return TimeKeySeconds(replay->intervalData[k].i, ms).value_or(0.0); };
    // At most one sample goes out per frame: keys 0, 10 and 20 all due at once take three frames.
    // The last sample is never sent.
    while (played + 1 < n) {
        if (playingTimer >= threshold(played)) {
            const std::string data = replay->intervalData[played].d.value_or(std::string());
            ++played;
            ExecuteDataString.Invoke(data);
        }
        co_await engine::NextFrame{};
    }
    const double endTime = threshold(n - 1);
    for (;;) {
        if (playingTimer > endTime) {
            // Cleared first so that StopPlayingReplay does not try to stop the routine it is
            // called from.
            replayCoroutine = {};
            StopPlayingReplay(true);
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

void TimeReplayPlayer::StopPlayingReplay(bool callOnStoppedEvent) {
    Debug::Log("End Of Opponent Replay");
    if (replayCoroutine) {
        const engine::Coroutine running = replayCoroutine;
        replayCoroutine = {};
        StopCoroutine(running);
    }
    opponentReplayData = nullptr;
    playingReplay = false;
    playingTimer = 0;
    // Raised last, so a handler can set and start another replay without this method wiping it.
    if (callOnStoppedEvent) OnReplayStopped.Invoke();
}

// Keeps the replay and raises no event; PlayOpponentReplay can start it again from the beginning.
void TimeReplayPlayer::OnDisable() {
    if (replayCoroutine) StopCoroutine(replayCoroutine);
    replayCoroutine = {};
}

}  // namespace Tolvyn::Tourney::Connector
