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
#include "platform/core/Routine.h"
#include "tournament/connector/Panels.h"
#include "tournament/connector/leaderBoardData.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine
namespace Tolvyn::Tourney::Connector {
class TourneyDetail;
}
namespace Tolvyn::Tourney::Data {
class IApiPlayTourney;
class IApiPlayFriendlyTourney;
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
    /// Play again, with its two captions: a free play or a play after an advert.
    engine::Ref<engine::Button> PlayAgainBtn;
    engine::Ref<engine::GameObject> PlayText, watchAdText;
    float attemptChangeTime = 0.1f;
    float attemptsChangeScale = 0.35f;
    Panels PreviousPanel = Panels::None;
    std::string TourneyId;

    /// Shows the submit reply; `ShowConfetti` hears whether this run matched or beat the best.
    void ShowResult(const Tolvyn::Tourney::Data::IApiSubmitScore& data, const std::string& TourneyId,
                    Panels prevPanel, const std::function<void(bool)>& ShowConfetti);
    void UpdateRankOnLBrefresh(int _rank, int _player);
    /// Plays the tournament again under the card's rules: an advert first, a free attempt, or
    /// the out-of-attempts notice.
    void PlayAgainClicked();
    void OnVideoWatched();
    void PlayedSuccess(const Tolvyn::Tourney::Data::IApiPlayTourney& reply);
    void PlayedFriendly(const Tolvyn::Tourney::Data::IApiPlayFriendlyTourney& reply);

private:
    std::shared_ptr<Tolvyn::Tourney::Connector::TourneyDetail> entry() const;
    void showPlayAgain();
    engine::Routine playAfterAnimation(std::string attemptType);
};

/// The screen resource of one leaderboard row: {Rank, Name, Score, Divider} on an Image.
inline constexpr const char* kLeaderboardRowResource = "LeaderboardRow";
/// Leaderboard rows Row<i>/{Rank, Name, Score, Divider} under `list` (its old rows go), made from
/// the "LeaderboardRow" resource: the player's row reads "You" on the raised colour, the last row
/// has no divider.
void ShowLeaderboardRows(engine::GameObject* list, const std::vector<leaderBoardData>& records);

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
    /// Shown when the player finished within the rewarded ranks with a new best.
    engine::Ref<engine::GameObject> celebrations;
    /// Where the leaderboard rows go: Row<i>/{Rank, Name, Score, Divider}; the player's row reads
    /// "You" on the raised colour, and the last row has no divider.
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
