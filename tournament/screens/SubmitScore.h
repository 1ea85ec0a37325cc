#pragma once
// The score screen (resource "SubmitScore"): takes the finished tournament or friendly run that
// waits in the screen controller, sends its score, stores the result in the cache, and loads the
// tournament's leaderboard. Every service error replaces it with the server-error dialogue.
// Replies that arrive after the screen is gone are dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "tournament/connector/Panels.h"
#include "tournament/connector/leaderBoardData.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
namespace Tolvyn::Tourney::Data {
class IApiSubmitScore;
class IApiLeaderRecordList;
}  // namespace Tolvyn::Tourney::Data

namespace Tolvyn::Tourney::UI {

using Tolvyn::Tourney::Connector::leaderBoardData;
using Tolvyn::Tourney::Connector::Panels;

/// The result part of the score screen: rank, this run's score, best or total score, attempts.
class ScoreDisplay : public engine::Component {
public:
    engine::Ref<engine::Text> Rank, BestScore, CurrentScore, Attempts, tourneyName, Desc;
    Panels PreviousPanel = Panels::None;

    /// Shows the submit reply; `ShowConfetti` hears whether this run matched or beat the best.
    void ShowResult(const Tolvyn::Tourney::Data::IApiSubmitScore& data, const std::string& TourneyId,
                    Panels prevPanel, const std::function<void(bool)>& ShowConfetti);
    void UpdateRankOnLBrefresh(int _rank, int _player);
};

class SubmitScore : public engine::Component {
public:
    static constexpr const char* kResource = "SubmitScore";

    std::int64_t Score = 0;
    std::string displayScore;
    std::string TourneyId;
    std::string LeaderBoardID;
    Panels prevPanel = Panels::None;
    /// The service's answer to the submission (rank, scores, attempts), once it came.
    std::shared_ptr<Tolvyn::Tourney::Data::IApiSubmitScore> result;
    /// The tournament's leaderboard by ascending rank, once it came.
    std::vector<leaderBoardData> leaderBoardList;
    /// The player's rank on the last leaderboard (0: not on it).
    int myLeaderboardRank = 0;
    bool leaderboardBusy = false;
    bool showConfetti = false;

    // References set by the screen resource (any may be absent).
    engine::Ref<ScoreDisplay> ScoreDetail;
    /// Where the leaderboard rows go: Row<i>/{Rank, Name, Score}.
    engine::Ref<engine::GameObject> theList;

    /// Takes the waiting run and sends it.
    void UpdateSubmitScoreData(Panels prevPanelNew);
    void SubmitButtonClick(Panels prevPanel);
    void ScoreSubmitted(const std::shared_ptr<Tolvyn::Tourney::Data::IApiSubmitScore>& reply,
                        Panels prevPanel);
    void OnLeaderBoardRcvd(const std::shared_ptr<Tolvyn::Tourney::Data::IApiLeaderRecordList>& reply);
    void RefreshLeaderBoard();
    /// Back to the lobby tab the run came from.
    void OnBackbuttonClick();

private:
    void requestLeaderboard(const std::string& id);
    void showRows();
};

}  // namespace Tolvyn::Tourney::UI
