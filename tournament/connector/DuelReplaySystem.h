#pragma once
// The duel side of replays: records the player's run through the facade (a sample is the score
// as a JSON number), plays the opponent's run back through the time player, and drives the
// in-race duel widget with both scores. One shared instance; DestroyDuelReplayWidget discards it
// with its widget, and the next use makes a fresh one.

#include <map>
#include <optional>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/SingletonHolder.h"
#include "tournament/connector/DuelWidget.h"

namespace Tolvyn::Tourney::Connector {

class Match;

class DuelReplaySystem : public engine::SingletonHolder<DuelReplaySystem> {
public:
    static constexpr const char* FullTypeName = "Tolvyn.Tourney.Connector.DuelReplaySystem";

    engine::Ref<DuelWidget> duelWidget;
    bool gradualScoreIncrease = false;

    void StartRecordingReplay(const std::map<std::string, std::string>& gameData);
    void AddScoreToReplayRecorder(long long _score);
    void StopRecordingReplay();
    /// Shows the widget (when asked) and plays the opponent's run loaded into the time player:
    /// gradually on the widget, or sample by sample through the time player.
    void PlayOpponentReplay(const Match& matchData, bool useWidget, bool _gradualScoreIncrease,
                            float _widgetOffsetFromTop);
    void SetPlayerScoreOnWidget(long long _score);
    void StopReplayPlaying();
    void DestroyDuelReplayWidget();

    /// A replayed sample: its data is the opponent's score.
    void OnPerfomFunction(const std::string& str);
    void OnReplayStoppedPlaying();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine gradualScore();
    engine::EventToken dataToken_ = 0, stopToken_ = 0;
    bool subscribed_ = false;
};

/// The sample data as a 32-bit integer (an optional sign and digits); none otherwise.
std::optional<int> ReadScoreSample(const std::string& text);

}  // namespace Tolvyn::Tourney::Connector
