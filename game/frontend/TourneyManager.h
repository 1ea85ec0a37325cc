#pragma once
// The game's side of the tournament link: the single long-lived instance that starts the
// tournament client, opens its screens, plays the matches it hands over and carries the run's
// scores back through the facade (ArenaSDKEvent). It survives scene loads; a second instance
// destroys itself. It is the race's tournament link (game_common's TournamentLink): the race
// reads the run's state and hands its scores on through it without knowing the client.
//
// The client's events (play a match, back to the lobby, money changed, purchase or advert
// wanted) are raised on the game thread; the handlers load scenes and write stored values.

#include <string>

#include "game/common/TournamentLink.h"
#include "game/common/TourneyMatch.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "tournament/connector/Match.h"
#include "tournament/connector/SdkEvent.h"

namespace game {

class TourneyManager : public engine::Component, public TournamentLink {
public:
    static engine::Ref<TourneyManager> Instance;
    /// What the game records of every run (the facade's recorder).
    static inline const char* kGameType = "timedrace";

    // ---- state of the run --------------------------------------------------------------
    bool isTounery = false;
    EMatchType matchType = EMatchType::None;
    /// The running match as the race reads it.
    TourneyMatch fianlmatchData;
    /// The running match as the client handed it (leaderboard rows, opponent's run).
    Tolvyn::Tourney::Connector::Match clientMatch;
    bool backfromGamePlay = false;

    /// True when an instance exists and the current run is a tournament run.
    static bool inTournamentRun();
    /// The running match type, None without an instance or outside a tournament run.
    static EMatchType currentMatchType();

    // ---- operations the game calls ---------------------------------------------------------
    /// Opens the tournament screens over the garage (loads "garage" first from another scene;
    /// stores 250 coins on a fresh install) with the coin balance as "key_gems".
    void OpenUI();
    /// Live leaderboard score during a run; ignored for duels. The display score is unused.
    void UpdateLbScore(long long score, const std::string& displayScore) override;
    /// The run's final score, handed on with a sub-score of 0.
    void SubmitScore(long long score, const std::string& displayScore) override;
    /// Coin balance change reported by the client: "MyCoins" +/- amnt (not clamped).
    void UpdateCoins(int amnt, const std::string& curreny, bool increase);
    /// The live leaderboard of a tournament or friendly match, from the match's leaderboard.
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
    /// A match starts: keep it, carry the car model, start recording, hand a duel's opponent
    /// run to the replay player, launch its level.
    void OnPlay(const Tolvyn::Tourney::Connector::Match& match);
    /// The same for a match described as the race reads it (its replay as JSON text).
    void OnPlay(const TourneyMatch& match);
    /// The screens closed: back to the garage (or show its panel again there).
    void OnBackToLobby();
    void UserMoneyUpdate(int amount, const std::string& currency, bool isIncrease);
    void OnPurchaseRequired(int coinsRequired, const std::string& currency);
    void OnWatchAdRequired();

    void Awake() override;
    void OnDestroy() override;

private:
    void play(const TourneyMatch& view);
    void launchLevel(const std::string& race);
    Tolvyn::Tourney::Connector::SdkEventToken playToken_ = 0, backToken_ = 0, purchaseToken_ = 0,
                                              moneyToken_ = 0, adToken_ = 0;
    bool subscribed_ = false;
};

}  // namespace game
