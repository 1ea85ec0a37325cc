#pragma once
// The game's side of the tournament link: the single long-lived instance that knows whether
// the current run is a tournament run, which match it plays, and through which the game hands
// scores on. It survives scene loads; a second instance destroys itself. It is the race's
// tournament link (game_common's TournamentLink): the race reads the run's state and hands its
// scores on through it without knowing the front end.
//
// Until the tournament client is connected, every call that would go to the client is kept
// in the `sent` log (in call order) so the game's side can be observed; OnPlay,
// OnBackToLobby and UserMoneyUpdate are the client's events and are called directly.

#include <string>
#include <vector>

#include "game/common/TournamentLink.h"
#include "game/common/TourneyMatch.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace game {

class TourneyManager : public engine::Component, public TournamentLink {
public:
    static engine::Ref<TourneyManager> Instance;

    // ---- state of the run --------------------------------------------------------------
    bool isTounery = false;
    EMatchType matchType = EMatchType::None;
    TourneyMatch fianlmatchData;
    bool backfromGamePlay = false;

    /// True when an instance exists and the current run is a tournament run.
    static bool inTournamentRun();
    /// The running match type, None without an instance or outside a tournament run.
    static EMatchType currentMatchType();

    // ---- operations the game calls ---------------------------------------------------------
    /// Opens the tournament screens over the garage (loads "garage" first from another scene;
    /// stores 250 coins on a fresh install).
    void OpenUI();
    /// Live leaderboard score during a run; ignored for duels. The display score is unused.
    void UpdateLbScore(long long score, const std::string& displayScore) override;
    /// The run's final score, handed on with a sub-score of 0.
    void SubmitScore(long long score, const std::string& displayScore) override;
    /// Coin balance change reported by the client: "MyCoins" +/- amnt (not clamped).
    void UpdateCoins(int amnt, const std::string& curreny, bool increase);
    /// The race controller's live leaderboard set-up for tournament and friendly matches.
    void InitializeRealtimeLeaderboard(bool scrollable, int recordsShown, bool disappear,
                                       bool fullLeaderboard, int sortOrder) override;
    /// Closes the run's recording.
    void StopRecording() override;

    // ---- the rest of the race's tournament link ----------------------------------------------
    bool tournamentRun() const override { return isTounery; }
    const TourneyMatch& runningMatch() const override { return fianlmatchData; }
    EMatchType runningMatchType() const override { return matchType; }
    /// A result-screen button loads a scene by index: backfromGamePlay = isTounery.
    void leavingRunByIndex() override { backfromGamePlay = isTounery; }

    // ---- events of the tournament client ---------------------------------------------------
    /// A match starts: keep it, carry the car model, start recording, launch its level.
    void OnPlay(const TourneyMatch& match);
    /// The screens closed: back to the garage (or show its panel again there).
    void OnBackToLobby();
    void UserMoneyUpdate(int amount, const std::string& currency, bool isIncrease);
    void OnPurchaseRequired(int coinsRequired, const std::string& currency);
    void OnWatchAdRequired();

    /// A call the game made towards the tournament client.
    struct SentCall {
        std::string call;  // "InitializeArenaSdk", "OpenArenaUI", "StartRecording",
                           // "UpdatePlayerScoreOnRealtimeLB", "SubmitScore",
                           // "StopRecording", "InitializeRealtimeLeaderboard",
                           // "SetOpponentReplayData"
        long long score = 0;
        long long subScore = 0;
        std::string text;  // display score, game data, currency map or replay data
    };
    std::vector<SentCall> sent;
    /// Number of calls named `call` in `sent`.
    int sentCount(const std::string& call) const;

    void Awake() override;
    void OnDestroy() override;

private:
    void launchLevel(const std::string& race);
};

}  // namespace game
