#pragma once
// The one object through which the game and the tournament client talk. The game initialises
// the client, opens the tournament screens, records its run and submits the score through it,
// and is told by its events when a match must be played, when the player went back to the game,
// when an advert or currency is wanted and when the player's money changed. The screens raise
// those events through the Fire* operations. It also keeps what must survive while the screens
// are closed during a match: the tournament being played, the screen to come back to and the
// pending advert or purchase action.
//
// One shared instance, kept across scene loads. Everything runs on the game thread and nothing
// is thrown to the game: failures are log lines. Events are raised on the game thread;
// subscribing is safe from any thread (see SdkEvent.h).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/SingletonHolder.h"
#include "tournament/client/ArenaSDKVersion.h"
#include "tournament/connector/Match.h"
#include "tournament/connector/Panels.h"
#include "tournament/connector/ReplayRecorder.h"
#include "tournament/connector/SdkEvent.h"

namespace Tolvyn::Tourney::Connector {

using CurrencyMap = std::map<std::string, std::int64_t>;

class ArenaSDKEvent : public engine::SingletonHolder<ArenaSDKEvent> {
public:
    static constexpr const char* FullTypeName = "Tolvyn.Tourney.Connector.ArenaSDKEvent";
    static inline const std::string SdkVersion = Tolvyn::Common::ArenaSDKVersion::VersionString;
    /// Game time between SubmitScore and the hand-over to the result screen.
    static constexpr double kSubmitDelaySeconds = 0.2;

    // ---- state -----------------------------------------------------------------------------
    /// From FireOnPlayClick until the score has been handed to the result screen.
    bool isTourney = false;
    Panels PrevPanel = Panels::None;
    std::string tourneyID;
    ActionRequiredFromUser actionRequired = ActionRequiredFromUser::NONE;
    std::shared_ptr<ReplayRecorder> replayRecorder;
    ReplayWire replayTestData;
    bool replayTestMode = false;
    bool useConsecutiveReplayData = false;

    // ---- events ----------------------------------------------------------------------------
    SdkEvent<const Match&> OnPlay;
    SdkEvent<> OnBackToLobby;
    SdkEvent<int, const std::string&> OnPurchaseRequired;
    SdkEvent<> OnWatchAdRequired;
    SdkEvent<int, const std::string&, bool> UserMoneyUpdate;
    SdkEvent<const std::map<std::string, std::string>&> OnServerError;

    // ---- for the game ----------------------------------------------------------------------
    /// Null name and id: the game supplies none (the device identifier is used).
    void InitializeArenaSdk(std::optional<std::string> userName, std::optional<std::string> userID,
                            bool isDebug);
    void OpenArenaUI(const CurrencyMap* currencyMap, const std::string& UserLevel, Panels _targetpanel);
    void PlayAfterPurchase(bool PurchaseSuccess, const CurrencyMap* currencyMap, Panels Selectpanel);
    void PlayAfterWatchAd(bool result, Panels Selectpanel);
    /// Hands the score to the result screen 0.2 s of game time later (WaitndSubmit).
    void SubmitScore(int score, int subScore, const std::string& displayScore);
    void StartRecording(const std::map<std::string, std::string>& _gameData);
    bool AddNewData(std::optional<std::string> _data, std::optional<std::string> _keyValue);
    bool StopRecording(std::optional<std::string> _data, std::optional<std::string> _keyValue);
    /// The current recording, or null (logged) when nothing was ever recorded.
    std::shared_ptr<ReplayData> GetCurrentReplay();
    void EnableDuelReplayTestMode(const std::string& _replayString, bool UseConsecutiveReplayData);
    void InitializeRealtimeLeaderboard(const std::vector<leaderBoardData>& data, bool scrollable,
                                       int NoOfRecordsToShow, bool disappearingLB, bool fullLeaderboard,
                                       ESortOrder sortOrder);
    void UpdatePlayerScoreOnRealtimeLB(std::int64_t score);
    void ForceDisableRealtimetimeLeaderboard();
    void InitializeTimeDuelReplay(const Match& matchData, bool useWidget, bool gradualScoreIncrease,
                                  float widgetOffsetFromTop);
    void ForceDisableDuelWidget();

    // ---- for the screens -------------------------------------------------------------------
    void FireOnPlayClick(Panels prevPanel, Match matchdata);
    void FireOnBackToLobby();
    void FireOnStoreClick(int StoreMoney, const std::string& CurrKey, const std::string& TourneyId,
                          Panels prev);
    void FireOnWatchAD(const std::string& TourneyID, Panels previous, ActionRequiredFromUser action);
    /// Raises UserMoneyUpdate; the amount is narrowed to int, saturating at the ends of its range.
    void FireOnUpdateUserMoney(std::int64_t amount, const std::string& Currency, bool isIncrease);
    void OnErrorFromServer(const std::map<std::string, std::string>& ErrorMsg);
    /// Whether an operation may go on: with a session, or at least with the game's credentials.
    bool CheckRequiredDetail(const std::string& methodName);

    /// A hand-over waiting when the object is deactivated dies with its routine.
    void OnDisable() override { submitPending_ = false; }

    /// The routine that hands a submitted score over.
    engine::Routine WaitndSubmit(int score, int subScore, std::string displayScore);

private:
    struct Reopen {
        Panels target;
        PanelMetadata metadata;
    };
    /// Where PlayAfterPurchase and PlayAfterWatchAd reopen the screens, and with which pending action.
    Reopen takePendingAction(Panels Selectpanel, bool handAction);
    engine::Coroutine recorderTimer_;
    bool submitPending_ = false;
};

}  // namespace Tolvyn::Tourney::Connector
