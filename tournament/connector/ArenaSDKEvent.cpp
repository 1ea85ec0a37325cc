/*
 * Keeps the state of one tournament run and passes calls between the game and the tournament
 * screens. A Fire operation first stores the screen, tournament and, where needed, the pending
 * action, and only then raises its event. The game later returns through OpenArenaUI,
 * PlayAfterPurchase, PlayAfterWatchAd or SubmitScore, which read that stored state. PrevPanel and
 * tourneyID tie the two halves together: PrevPanel decides whether a score is a duel or a
 * tournament score and which screen reopens, and an empty tourneyID means that there is no run to
 * score. Recording, the live leaderboard and the duel replay are handed on to their own objects.
 */
#include "tournament/connector/ArenaSDKEvent.h"

#include <algorithm>
#include <climits>

#include "tournament/client/Debug.h"
#include "tournament/client/TolvynController.h"
#include "tournament/client/TolvynSDKParams.h"
#include "tournament/client/TourneyRecords.h"
#include "tournament/connector/CommunicationController.h"
#include "tournament/connector/DuelReplaySystem.h"
#include "tournament/connector/IPanelNavigation.h"
#include "tournament/connector/RealtimeLeaderboard.h"
#include "tournament/connector/TimeReplayPlayer.h"
#include "tournament/connector/UserDataContainer.h"

namespace Tolvyn::Tourney::Connector {

using Tolvyn::Common::Debug;
using Tolvyn::Common::TolvynController;

namespace {
// Looked up again for every use, so nothing here holds a stale pointer to the screens. A null
// result makes the callers skip only the display step; their changes to the stored state still
// take place.
IPanelNavigation* screens(const char* operation) {
    IPanelNavigation* s = PanelNavigation::Get();
    if (!s) Debug::LogError(std::string(operation) + ": the tournament screens are not installed");
    return s;
}
}  // namespace

// A player id passes silently. With only the game id set the call is still let through, because
// requests authenticate by themselves when they find no session; the log line then tells of the
// early call. Only when both are missing is the operation refused.
bool ArenaSDKEvent::CheckRequiredDetail(const std::string& methodName) {
    TolvynController& c = TolvynController::Instance();
    const std::optional<std::string> id = c.getMyuserId();
    if (id && !id->empty()) return true;
    if (c.isGameIdSet()) {
        Debug::LogError("You are trying to call " + methodName + " without Starting the session ");
        return true;
    }
    Debug::LogError("You are trying to call " + methodName + " without being Set up SDK Variables ");
    return false;
}

// The game id must be set before this call, otherwise nothing is initialised. The communication
// controller gets its client before the session start is launched, so requests made while that
// start is still running already have a client to send with.
void ArenaSDKEvent::InitializeArenaSdk(std::optional<std::string> userName, std::optional<std::string> userID,
                                       bool isDebug) {
    Debug::Log("InitializeArenaSdk Hit >>>>");
    TolvynController& c = TolvynController::Instance();
    if (!c.isGameIdSet()) {
        Debug::LogError("You have not set either GameID or AppSecret code.");
        return;
    }
    CommunicationController::Instance().Init(c.BaseClient());
    // The session starts in the background; a failed start is dropped (the next request
    // authenticates again).
    (void)c.StartSession(userName.value_or(std::string()), std::move(userID), isDebug);
    // The parameters object is optional: without one the screens keep whatever parent they have,
    // and initialisation still completes.
    if (Tolvyn::Common::TolvynSDKParams* params = Tolvyn::Common::TolvynSDKParams::Instance())
        if (IPanelNavigation* s = screens("InitializeArenaSdk")) s->SetParentPanel(params->gameObject());
    Debug::LogFormat("Arena SDK Version {0} is intialized successfully.", SdkVersion);
}

// Opens the screens afresh and forgets the tournament held so far, so a later SubmitScore is
// refused until a new run or action sets tourneyID again. A null currency map leaves the stored
// balances alone.
void ArenaSDKEvent::OpenArenaUI(const CurrencyMap* currencyMap, const std::string& UserLevel, Panels target) {
    if (!CheckRequiredDetail("OpenArenaUI")) return;
    Panels panel = target;
    // A remembered screen wins over the requested one, but only once. If a duel left PrevPanel at
    // DuelPanel, a call asking for TourneyPanel opens DuelPanel, and the next such call opens
    // TourneyPanel.
    if (PrevPanel != Panels::None) {
        panel = PrevPanel;
        PrevPanel = Panels::None;
    }
    TolvynController::Instance().UserLevel = UserLevel;
    tourneyID.clear();
    if (currencyMap) UserDataContainer::Instance().setUserMoney(*currencyMap);
    if (IPanelNavigation* s = screens("OpenArenaUI")) s->ShowPanel(panel, Panels::None, {}, true, false);
}

// Uses up the remembered screen. With Selectpanel at None, a PrevPanel of DuelPanel gives
// DuelPanel, and an empty PrevPanel falls back to TourneyPanel. The metadata copies tourneyID, so
// callers must take it before they clear that field.
ArenaSDKEvent::Reopen ArenaSDKEvent::takePendingAction(Panels Selectpanel, bool handAction) {
    Reopen r{Panels::None, {}};
    if (Selectpanel == Panels::None) r.target = PrevPanel != Panels::None ? PrevPanel : Panels::TourneyPanel;
    PrevPanel = Panels::None;
    if (handAction) r.metadata = {{"action", ActionName(actionRequired)}, {"tourneyid", tourneyID}};
    return r;
}

// Reopens the screens with the action stored by FireOnStoreClick. New balances are stored before
// the panel is shown, because the reopened screen judges by them whether the player can now pay.
void ArenaSDKEvent::PlayAfterPurchase(bool, const CurrencyMap* currencyMap, Panels Selectpanel) {
    if (!CheckRequiredDetail("PlayAfterPurchase")) return;
    // Whether the purchase succeeded is not consulted: the reopened screen checks the balance.
    Reopen r = takePendingAction(Selectpanel, true);
    tourneyID.clear();
    if (currencyMap) UserDataContainer::Instance().setUserMoney(*currencyMap);
    if (IPanelNavigation* s = screens("PlayAfterPurchase")) s->ShowPanel(r.target, Panels::None, r.metadata);
}

void ArenaSDKEvent::PlayAfterWatchAd(bool result, Panels Selectpanel) {
    if (!CheckRequiredDetail("PlayAfterWatchAd")) return;
    Reopen r = takePendingAction(Selectpanel, false);
    // The advert counts as watched whatever its result.
    UserDataContainer::Instance().UpdateUserMoney(1, "adwatched", true);
    // The pending action goes along only after a successful advert. Otherwise the screen reopens
    // with empty metadata and nothing is resumed.
    if (result) r.metadata = {{"action", ActionName(actionRequired)}, {"tourneyid", tourneyID}};
    tourneyID.clear();
    if (IPanelNavigation* s = screens("PlayAfterWatchAd")) s->ShowPanel(r.target, Panels::None, r.metadata);
}

// Accepts a score only while a tournament is held, and at most one at a time. Acceptance merely
// starts the delayed routine; the screens see the score when WaitndSubmit resumes.
void ArenaSDKEvent::SubmitScore(int score, int subScore, const std::string& displayScore) {
    if (!CheckRequiredDetail("SubmitScore")) return;
    if (tourneyID.empty()) {
        Debug::LogError("SubmitScore is called for non Tournament Gameplay");
        return;
    }
    // One run hands over one score: a second submit while the first waits would count twice.
    if (submitPending_) {
        Debug::LogError("SubmitScore is called again before the score was handed over");
        return;
    }
    submitPending_ = true;
    StartCoroutine(WaitndSubmit(score, subScore, displayScore));
}

// displayScore is taken by value because the routine outlives the call that started it; a
// reference could dangle once the wait begins. After the wait it runs to its end without another
// suspension.
engine::Routine ArenaSDKEvent::WaitndSubmit(int score, int subScore, std::string displayScore) {
    co_await engine::WaitForSeconds{kSubmitDelaySeconds};
    // Cleared as soon as the wait ends, so an early exit further down could not block later
    // submits. OnDisable clears it too, for a routine that is stopped while waiting.
    submitPending_ = false;
    // The run is over once its score is handed over: a recording still running ends here, so the
    // duel is never sent with a recording that has no sample (the service refuses those).
    if (PrevPanel == Panels::DuelPanel && replayRecorder && replayRecorder->IsRecording)
        replayRecorder->StopRecording(std::nullopt, std::nullopt);
    // Taken after the recording has been stopped, so the copy includes the closing sample. It is
    // null when no recorder was ever created, and the duel is then submitted without a replay.
    std::shared_ptr<ReplayData> replay = GetCurrentReplay();
    if (PrevPanel == Panels::DuelPanel) {
        if (IPanelNavigation* s = screens("SubmitScore"))
            s->SubmitDuelScore(tourneyID, score, subScore, displayScore, replay);
        // The run just played becomes the opponent of the next test duel. It goes through text and
        // back, so the next duel receives the same form that a supplied replay string would give.
        // Without a recording the test data becomes null.
        if (useConsecutiveReplayData) {
            const std::string json = replay ? replay->ToJsonText() : std::string("null");
            Debug::Log("Recorded Replay Data:\n" + json);
            replayTestData = replay ? ReplayData::ReadWire(json) : nullptr;
        }
    } else if (IPanelNavigation* s = screens("SubmitScore")) {
        s->SubmitScore(tourneyID, score, subScore, displayScore, PrevPanel);
    }
    // Runs even when no screens were installed, so the score is not kept for another try and a
    // further SubmitScore needs a new run.
    isTourney = false;
    tourneyID.clear();
}

// Each recording gets a new recorder. The timer of the previous one is stopped first, otherwise
// two timers would run side by side. The timer routine shares ownership of its recorder, so
// replacing the field does not pull the object from under it.
void ArenaSDKEvent::StartRecording(const std::map<std::string, std::string>& gameData) {
    if (recorderTimer_) StopCoroutine(recorderTimer_);
    replayRecorder = std::make_shared<ReplayRecorder>();
    replayRecorder->StartRecording(gameData);
    recorderTimer_ = StartCoroutine(ReplayRecorder::StartRecordingTimer(replayRecorder));
}

// True means only that a recorder exists. The recorder stays in place after StopRecording, so the
// result does not tell whether a recording is still running.
bool ArenaSDKEvent::AddNewData(std::optional<std::string> data, std::optional<std::string> keyValue) {
    if (!replayRecorder) {
        Debug::LogError("Replay Recorder is not initialized. Please call 'StartRecording' function ");
        return false;
    }
    replayRecorder->AddNewData(std::move(data), std::move(keyValue));
    return true;
}

bool ArenaSDKEvent::StopRecording(std::optional<std::string> data, std::optional<std::string> keyValue) {
    if (!replayRecorder) {
        Debug::LogError("Replay Recorder is not initialized. Please call 'StartRecording' function ");
        return false;
    }
    replayRecorder->StopRecording(std::move(data), std::move(keyValue));
    return true;
}

std::shared_ptr<ReplayData> ArenaSDKEvent::GetCurrentReplay() {
    if (!replayRecorder) {
        Debug::LogError("Replay Recorder was not initialized. No replay data has been recorded");
        return nullptr;
    }
    // A copy: the hand-over keeps the run as it was, whatever the recorder does next.
    return std::make_shared<ReplayData>(replayRecorder->GetCurrentReplay());
}

// Test mode is switched on before the string is looked at and stays on even when it is empty or
// unreadable. In both cases the test data held before is kept, and FireOnPlayClick substitutes
// that, which is null if none was ever set.
void ArenaSDKEvent::EnableDuelReplayTestMode(const std::string& replayString, bool consecutive) {
    replayTestMode = true;
    useConsecutiveReplayData = consecutive;
    if (replayString.empty()) {
        if (consecutive)
            Debug::LogWarning(
                "Provided Test Replay Data is Empty! - First Replay data returned will be Null");
        else
            Debug::LogError(
                "Provided Test Replay Data is Empty! - Please provide a valid Test Data or Set "
                "\"UseConsecutiveReplayData\" to true");
        return;
    }
    try {
        replayTestData = ReplayData::ReadWire(replayString);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Provided Test Replay Data is not a replay: ") + e.what());
    }
}

void ArenaSDKEvent::InitializeRealtimeLeaderboard(const std::vector<leaderBoardData>& data, bool scrollable,
                                                  int rows, bool disappearing, bool full,
                                                  ESortOrder sortOrder) {
    RealtimeLeaderboard::Instance().InitializeRealtimeLeaderboard(data, scrollable, rows, disappearing, full,
                                                                  sortOrder);
}

void ArenaSDKEvent::UpdatePlayerScoreOnRealtimeLB(std::int64_t score) {
    Debug::Log("Update Player Score On RealtimeLB : Score : " + std::to_string(score));
    RealtimeLeaderboard::Instance().UpdatePlayerScore(score);
}

void ArenaSDKEvent::ForceDisableRealtimetimeLeaderboard() {
    RealtimeLeaderboard::Instance().DisableRealtimeLbGameobject();
}

// A match without an opponent replay is normal, for instance the first duel in consecutive test
// mode, so it ends quietly and no widget is requested.
void ArenaSDKEvent::InitializeTimeDuelReplay(const Match& matchData, bool useWidget, bool gradual,
                                             float offset) {
    if (!matchData.replayData) return;
    TimeReplayPlayer::Instance().SetOpponentReplayData(matchData.replayData);
    DuelReplaySystem::Instance().PlayOpponentReplay(matchData, useWidget, gradual, offset);
}

void ArenaSDKEvent::ForceDisableDuelWidget() {
    DuelReplaySystem::Instance().DestroyDuelReplayWidget();
}

// The match is taken by value, so swapping in the test replay changes only this copy and not the
// one held by the caller. The state is stored before OnPlay is raised, since a subscriber may
// start recording or submit straight away.
void ArenaSDKEvent::FireOnPlayClick(Panels prevPanel, Match matchdata) {
    PrevPanel = prevPanel;
    isTourney = true;
    tourneyID = matchdata.tournamentID;
    // Only duels carry an opponent replay to replace; tournament matches pass through unchanged in
    // test mode too.
    if (prevPanel == Panels::DuelPanel && replayTestMode) {
        Debug::Log("Replacing Replay with Test Data");
        matchdata.replayData = replayTestData;
    }
    OnPlay.Invoke(matchdata);
}

void ArenaSDKEvent::FireOnBackToLobby() {
    isTourney = false;
    OnBackToLobby.Invoke();
}

// Everything PlayAfterPurchase needs is stored before the event, so a subscriber may answer from
// inside its own handler.
void ArenaSDKEvent::FireOnStoreClick(int StoreMoney, const std::string& CurrKey, const std::string& TourneyId,
                                     Panels prev) {
    tourneyID = TourneyId;
    isTourney = false;
    PrevPanel = prev;
    actionRequired = ActionRequiredFromUser::PURCHASE_JOIN_TOURNEY;
    OnPurchaseRequired.Invoke(StoreMoney, CurrKey);
}

// The caller names the action, because an advert can serve different purposes, while a store visit
// is stored with one fixed action.
void ArenaSDKEvent::FireOnWatchAD(const std::string& TourneyID, Panels previous,
                                  ActionRequiredFromUser action) {
    tourneyID = TourneyID;
    PrevPanel = previous;
    actionRequired = action;
    OnWatchAdRequired.Invoke();
}

void ArenaSDKEvent::FireOnUpdateUserMoney(std::int64_t amount, const std::string& Currency, bool isIncrease) {
    // Clamping comes before the cast, so a large amount keeps its sign instead of wrapping. With a
    // 32-bit int, 3,000,000,000 arrives as 2,147,483,647 and -3,000,000,000 as -2,147,483,648.
    const int narrowed = static_cast<int>(std::clamp<std::int64_t>(amount, INT_MIN, INT_MAX));
    UserMoneyUpdate.Invoke(narrowed, Currency, isIncrease);
}

void ArenaSDKEvent::OnErrorFromServer(const std::map<std::string, std::string>& ErrorMsg) {
    OnServerError.Invoke(ErrorMsg);
}

}  // namespace Tolvyn::Tourney::Connector
