#pragma once
// The in-race duel overlay: the two players' names, pictures and scores, and an end-of-duel
// element. Its references are set by the widget's screen resource ("DuelWidget"); the opponent's
// score either jumps to each replayed sample or climbs to it smoothly (SetNextScore).

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace Tolvyn::Tourney::Connector {

class Match;

class DuelWidget : public engine::Component {
public:
    /// Resource name of the widget.
    static constexpr const char* kResource = "DuelWidget";

    engine::Ref<engine::RectTransform> container;  // positioned from the top
    engine::Ref<engine::GameObject> playerUI;
    engine::Ref<engine::Text> playerName;
    engine::Ref<engine::Image> playerProfile;
    engine::Ref<engine::Text> playerScoreText;
    engine::Ref<engine::GameObject> opponentUI;
    engine::Ref<engine::Text> opponentName;
    engine::Ref<engine::Image> opponentProfile;
    engine::Ref<engine::Text> opponentScoreText;
    int opponentScore = 0;
    engine::Ref<engine::GameObject> gameOverText;
    float targetInterval = 0;
    float interval = 0;
    float _lerpValue = 0;

    /// Places the widget `_yPos` below the top and shows both players (player score "0").
    void SetReplayData(const Match& matchData, float _yPos);
    void SetPlayerScore(long long _score);
    void SetOpponentScore(int _score);
    /// Animates the opponent's score from its current value to `_targetScore` over `_interval`
    /// seconds of game time (a running animation is replaced).
    void SetNextScore(float _interval, int _targetScore);
    /// Per frame until `interval` reaches `targetInterval`; the last frame shows the target.
    engine::Routine ScoreAnim(int targetScore);
    void GameOver();

    /// Registers the built-in widget resource under kResource (when none is registered yet): a
    /// canvas with a top bar holding both players and a hidden "DUEL OVER" element.
    static void RegisterDefaultResource();

private:
    void showOpponentScore();
    engine::Coroutine scoreAnim_;
};

}  // namespace Tolvyn::Tourney::Connector
