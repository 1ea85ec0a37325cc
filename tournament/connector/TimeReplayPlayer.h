#pragma once
// Plays an opponent's recorded run back in step with the game clock: each sample's data is handed
// to the game (ExecuteDataString) once the playback clock reaches the sample's time, at most one
// sample per frame; the last sample (the stop sample) only marks the end, after which the
// playback stops and OnReplayStopped is raised. The clock advances by the frame's scaled time,
// so it stands still while the game is paused. One shared instance; game thread only.

#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/SingletonHolder.h"
#include "tournament/connector/ReplayData.h"

namespace Tolvyn::Tourney::Data {
class IAPIReplayData;
}

namespace Tolvyn::Tourney::Connector {

class TimeReplayPlayer : public engine::SingletonHolder<TimeReplayPlayer> {
public:
    static constexpr const char* FullTypeName = "Tolvyn.Tourney.Connector.TimeReplayPlayer";

    bool playingReplay = false;
    std::shared_ptr<ReplayData> opponentReplayData;
    /// Seconds of game time since the playback started.
    float playingTimer = 0;
    engine::Event<const std::string&> ExecuteDataString;
    engine::Event<> OnReplayStopped;
    engine::Coroutine replayCoroutine;

    /// Loads an opponent's run (a copy of the service's record); null clears it.
    void SetOpponentReplayData(const std::shared_ptr<Tolvyn::Tourney::Data::IAPIReplayData>& _data);
    /// Starts playback; false (nothing happens) without a replay, with no samples, or with a time
    /// key that is not a decimal number (logged).
    bool PlayOpponentReplay();
    std::shared_ptr<ReplayData> GetOpponentReplayData() const { return opponentReplayData; }
    /// Ends the playback (also a running playback routine) and forgets the replay.
    void StopPlayingReplay(bool callOnStoppedEvent);

    void Update() override;
    void OnDisable() override;

private:
    engine::Routine playback(std::shared_ptr<ReplayData> replay);
};

}  // namespace Tolvyn::Tourney::Connector
