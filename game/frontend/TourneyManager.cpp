#include "game/frontend/TourneyManager.h"

#include "game/common/GameLog.h"
#include "game/common/LevelProgress.h"
#include "game/common/PrefKeys.h"
#include "game/common/RaceMode.h"
#include "game/common/StoredValues.h"
#include "game/frontend/LoadTheLevel.h"
#include "game/frontend/carSelectButton.h"
#include "game/frontend/selectedCarOpen.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Scene.h"

namespace game {

using engine::PlayerPrefs;

engine::Ref<TourneyManager> TourneyManager::Instance;

bool TourneyManager::inTournamentRun() {
    return Instance && Instance->isTounery;
}

EMatchType TourneyManager::currentMatchType() {
    return inTournamentRun() ? Instance->matchType : EMatchType::None;
}

void TourneyManager::Awake() {
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    registerLink();
    engine::DontDestroyOnLoad(gameObject());
    // The game's own informational lines are switched off for the whole run; warnings and
    // errors still reach the log file and standard error.
    GameLog::setEnabled(false);
    sent.push_back({"InitializeArenaSdk", 0, 0, "null,null,false"});
}

void TourneyManager::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
    unregisterLink();
}

int TourneyManager::sentCount(const std::string& call) const {
    int n = 0;
    for (const auto& s : sent)
        if (s.call == call) ++n;
    return n;
}

void TourneyManager::OpenUI() {
    if (engine::SceneManager::GetActiveScene().name != "garage") engine::SceneManager::LoadScene("garage");
    if (!PlayerPrefs::HasKey(PrefKeys::kMyCoins)) PlayerPrefs::SetInt(PrefKeys::kMyCoins, 250);
    const std::string currencyMap =
        std::string("{\"key_gems\":") + std::to_string(Stored::GetInt(PrefKeys::kMyCoins)) + "}";
    sent.push_back({"OpenArenaUI", 0, 0, currencyMap});
    if (carSelectButton::instance && carSelectButton::instance->garagePanel)
        carSelectButton::instance->garagePanel->SetActive(false);
}

void TourneyManager::UpdateLbScore(long long score, const std::string& displayScore) {
    (void)displayScore;
    if (matchType == EMatchType::Duel) return;
    sent.push_back({"UpdatePlayerScoreOnRealtimeLB", score, 0, {}});
}

void TourneyManager::SubmitScore(long long score, const std::string& displayScore) {
    sent.push_back({"SubmitScore", score, 0, displayScore});
}

void TourneyManager::UpdateCoins(int amnt, const std::string& curreny, bool increase) {
    UserMoneyUpdate(amnt, curreny, increase);
}

void TourneyManager::InitializeRealtimeLeaderboard(bool scrollable, int recordsShown, bool disappear,
                                                   bool fullLeaderboard, int sortOrder) {
    sent.push_back(
        {"InitializeRealtimeLeaderboard", recordsShown, sortOrder,
         std::string(scrollable ? "1" : "0") + (disappear ? "1" : "0") + (fullLeaderboard ? "1" : "0")});
}

void TourneyManager::StopRecording() {
    sent.push_back({"StopRecording", 0, 0, "null,null"});
}

void TourneyManager::OnPlay(const TourneyMatch& match) {
    fianlmatchData = match;
    selectedCarOpen::carrySelectedModel();
    isTounery = true;
    sent.push_back({"StartRecording", 0, 0, "{\"game_type\":\"timedrace\"}"});
    if (match.matchType == EMatchType::Duel && !match.replayData.empty())
        sent.push_back({"SetOpponentReplayData", 0, 0, match.replayData});
    matchType = match.matchType;
    launchLevel(match.meta("Race"));
}

void TourneyManager::launchLevel(const std::string& race) {
    struct RallyRow {
        const char* race;
        int selected;
        const char* scene;
    };
    static const RallyRow rally[] = {{"RaceOne", 0, "Sezon_1_RallyMap"},
                                     {"RaceTwo", 9, "Sezon_2_RallyMap"},
                                     {"RaceDuel", 25, "Sezon_4_RallyMap"}};
    struct DriftRow {
        const char* race;
        int id;
    };
    static const DriftRow drift[] = {{"DriftDuel", 16}, {"DriftOne", 24}, {"DriftTwo", 32}};
    for (const auto& r : rally) {
        if (race != r.race) continue;
        RaceMode::isDriftMode = false;
        PlayerPrefs::SetInt(PrefKeys::kSelectedLevel, r.selected);
        engine::SceneManager::LoadScene(r.scene);
        return;
    }
    for (const auto& d : drift) {
        if (race != d.race) continue;
        if (LoadTheLevel::ins) {
            LoadTheLevel::ins->freeRidePlay(d.id);
        } else {
            // No level loader in this scene: the same launch without it.
            RaceMode::isDriftMode = true;
            PlayerPrefs::SetInt(PrefKeys::kSelectedLevel, d.id - 1);
            engine::Time::setTimeScale(1.0f);
            engine::SceneManager::LoadScene(LevelProgress::mapSceneForId(d.id));
        }
        return;
    }
    GameLog::Info("No level for race \"" + race + "\"");
}

void TourneyManager::OnBackToLobby() {
    if (engine::SceneManager::GetActiveScene().name != "garage") {
        engine::SceneManager::LoadScene("garage");
    } else if (carSelectButton::instance && carSelectButton::instance->garagePanel) {
        carSelectButton::instance->garagePanel->SetActive(true);
    }
}

void TourneyManager::UserMoneyUpdate(int amount, const std::string& currency, bool isIncrease) {
    (void)currency;
    // No lower bound; the sum saturates at the limits of the stored integer.
    const long long delta = isIncrease ? static_cast<long long>(amount) : -static_cast<long long>(amount);
    Stored::AddInt(PrefKeys::kMyCoins, delta);
}

void TourneyManager::OnPurchaseRequired(int coinsRequired, const std::string& currency) {
    GameLog::Info("Purchase required: " + std::to_string(coinsRequired) + " " + currency);
}

void TourneyManager::OnWatchAdRequired() {
    GameLog::Info("Watch ad required");
}

}  // namespace game
