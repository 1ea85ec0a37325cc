#pragma once
// The screen controller: builds the tournament screens on demand from their resources under the
// tournament UI root (the object that carries TolvynSDKParams, unless another parent is set),
// destroys the live one first so at most one exists, keeps a reference to each kind it built,
// holds the finished run that waits for the result screen, and holds the message overrides.
// It is the connector's IPanelNavigation. One shared instance; game thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/SingletonHolder.h"
#include "tournament/connector/DuelResultPanel.h"
#include "tournament/connector/IPanelNavigation.h"
#include "tournament/connector/MatchmakingPanel.h"
#include "tournament/screens/ScreenPanels.h"
#include "tournament/screens/SubmitScore.h"
#include "tournament/screens/TourneyPanel.h"

namespace engine {
class GameObject;
class RectTransform;
struct Sprite;
}  // namespace engine

namespace Tolvyn::Tourney::UI {

using Tolvyn::Tourney::Connector::ActionRequiredFromUser;
using Tolvyn::Tourney::Connector::ReplayData;
using Tolvyn::Tourney::Connector::ScoreData;

/// One message override of the "ConfigMessage" file.
struct MsgData {
    std::string MessageKey;
    std::string MessageBody;
};

class UIPanelController : public engine::SingletonHolder<UIPanelController>,
                          public Tolvyn::Tourney::Connector::IPanelNavigation {
public:
    static constexpr const char* FullTypeName = "Tolvyn.Tourney.UI.UIPanelController";
    /// Where the message overrides are looked for, relative to the working directory.
    static inline const std::string kConfigMessagePath = "Assets/Resources/ConfigMessage.json";

    std::shared_ptr<ScoreData> tempScore;
    engine::Ref<LeaderBoardPanel> LBPanelLoaded;
    engine::Ref<::Tolvyn::Tourney::UI::SubmitScore> ResultPanelLoaded;
    engine::Ref<TourneyPanel> TourneylistLoaded;
    engine::Ref<CompletedTourney> CompletedPanelLoaded;
    engine::Ref<Tolvyn::Tourney::Connector::MatchmakingPanel> MatchMakingLoaded;
    engine::Ref<Tolvyn::Tourney::Connector::DuelResultPanel> DuelResultLoaded;
    engine::Ref<DetailsPanelScript> DetailsPanelLoaded;
    engine::Ref<engine::GameObject> ParentPanel;
    std::shared_ptr<engine::Sprite> bgSprite;
    std::map<std::string, std::string> EditableMessageData;

    /// Resource path of a screen for the active theme and orientation.
    static std::string ThemePath(const std::string& basePrefab);
    /// Landscape only in landscape-left; every other orientation counts as portrait.
    static bool IsLandScape();
    static void SetPanelUI(engine::RectTransform* rect);

    void ShowPanel(Panels panelName, Panels prevPanel, const PanelMetadata& metaData,
                   bool checkUnclaimed = false, bool _friendlyCompleted = false) override;
    void DestroyAll();
    void ErrorFromServerRcvd(int errorcode, const std::string& errorString) override;
    void SubmitScore(const std::string& tourneyId, std::int64_t Score, std::int64_t subScore,
                     const std::string& displayScore, Panels Previous) override;
    void SubmitDuelScore(const std::string& tourneyId, std::int64_t Score, std::int64_t subScore,
                         const std::string& displayScore, std::shared_ptr<ReplayData> replayData) override;
    std::shared_ptr<ScoreData> TakePendingScore() override;
    void ShowLeaderBoard(const std::string& _tId, Panels CurrPanel);
    void OnWatchVideo(const std::string& TourneyID, Panels previous,
                      ActionRequiredFromUser actionRequired) override;
    void ShowStore(int StoreMoney, const std::string& Currency, const std::string& TourneyId,
                   Panels prev) override;
    void SetParentPanel(engine::GameObject* parent) override;

    // Forwarded to the lobby when it is alive (and active, where noted).
    /// The balance on the lobby (alive and enabled).
    void UpdateMoneyOnUI(bool _showConfetti);
    void UpdateMoneyOnTourneyPanel();
    /// The amount just spent, shown under the lobby's balance.
    void SubtractMoneyAnimation(int _amnt);
    /// The lobby's unclaimed-rewards mark.
    void CheckForUnclaimedExclamation();
    /// The lobby's loading overlay (alive and active).
    void LoadingDialogue(bool isShow, bool stillInteractable);
    /// Shows or hides the lobby's list (alive and active).
    void SetTourneyScrollActive(bool Active);
    /// Shows or hides the lobby's list and its empty-list placeholder together (alive and active).
    void DisableFriendlyPanelView(bool status);
    /// The not-enough-money (or out-of-attempts) pop-up of the lobby (TourneyPanel::SetNoMoneyDialogue).
    /// Unless it comes from the lobby itself, the lobby is first built in dialogue mode to carry it,
    /// with its list hidden.
    void SetTourneyNoMoneyDialogue(bool Status, const std::string& msg, const std::string& BtnTxt,
                                   bool isBuyBtn, bool isClosebtn, std::function<void()> OnBtnClick,
                                   int money, const std::string& CurrKey, const std::string& _tID,
                                   Panels prev, const std::string& head, bool fromTourneyPanel,
                                   bool outOfAttempts);
    void SetTourneyNoMoneyDialogue(bool Status, const NoMoneyNotice& notice, bool fromTourneyPanel);

    /// The override of a message, or `builtIn` when there is none or it is empty.
    std::string Message(const std::string& key, const std::string& builtIn) const;
    /// Reads the overrides from a "ConfigMessage" JSON text ({"Items": [{"MessageKey", "MessageBody"}]}).
    void LoadMessages(const std::string& jsonText);

    void Awake() override;

private:
    engine::GameObject* build(const std::string& resource);
};

/// Makes the screen controller the connector's way to the screens and registers the screen
/// resources: the layout files (RegisterScreenLayouts), then those made in code.
void InstallTourneyScreens();
/// The folder of the screen layout files: share/rallydrift/ui of an installed game, else the
/// sources' assets/ui.
std::string ScreenLayoutDir();
/// Reads, checks and registers every layout file of `dir` (empty: ScreenLayoutDir()) by its
/// resource path; a file with problems is logged as an error and left out.
void RegisterScreenLayouts(const std::string& dir = {});
/// Registers the resources made in code (the live leaderboard's canvas, the duel widget) where
/// none is registered yet.
void RegisterBuiltInScreens();

}  // namespace Tolvyn::Tourney::UI
