#pragma once
// The connector's way to the tournament screens. The screen controller (in the screens library,
// which sits above this one) implements this interface and installs a provider for it; the
// facade, the communication controller and the duel screens reach the screens only through it.
// Without an installed provider the screens are absent: callers log and go on.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tournament/connector/Match.h"
#include "tournament/connector/Panels.h"
#include "tournament/connector/ReplayData.h"
#include "tournament/connector/ScoreData.h"

namespace engine {
class GameObject;
}

namespace Tolvyn::Tourney::Connector {

class IPanelNavigation {
public:
    virtual ~IPanelNavigation() = default;

    /// Destroys the live screens and builds `panel` (None: closes them all).
    virtual void ShowPanel(Panels panel, Panels prevPanel, const PanelMetadata& metaData,
                           bool checkUnclaimed = false, bool friendlyCompleted = false) = 0;
    /// Hands a finished tournament or friendly run to the score screen.
    virtual void SubmitScore(const std::string& tourneyId, std::int64_t score, std::int64_t subScore,
                             const std::string& displayScore, Panels previous) = 0;
    /// Hands a finished duel run, with its recording (may be null), to the duel result screen.
    virtual void SubmitDuelScore(const std::string& tourneyId, std::int64_t score, std::int64_t subScore,
                                 const std::string& displayScore, std::shared_ptr<ReplayData> replayData) = 0;
    /// The run handed over by SubmitScore/SubmitDuelScore, taken (and cleared) by the result
    /// screen; null when none waits.
    virtual std::shared_ptr<ScoreData> TakePendingScore() = 0;
    /// Shows the server-error dialogue.
    virtual void ErrorFromServerRcvd(int errorcode, const std::string& errorString) = 0;
    /// Remembers the pending advert action, asks the game for an advert and closes the screens.
    virtual void OnWatchVideo(const std::string& TourneyID, Panels previous,
                              ActionRequiredFromUser actionRequired) = 0;
    /// Closes the screens and asks the game for its store.
    virtual void ShowStore(int StoreMoney, const std::string& Currency, const std::string& TourneyId,
                           Panels prev) = 0;
    /// Where the screens are built.
    virtual void SetParentPanel(engine::GameObject* parent) = 0;
};

class PanelNavigation {
public:
    /// The provider returns the screen controller, creating it when needed.
    static void Install(std::function<IPanelNavigation*()> provider);
    static void Uninstall();
    static bool Installed();
    /// The screen controller, or null when no screens are installed.
    static IPanelNavigation* Get();
};

}  // namespace Tolvyn::Tourney::Connector
