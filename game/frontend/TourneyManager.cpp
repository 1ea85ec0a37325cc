/*
 * Connects the tournament client to the game. Awake makes one manager survive scene changes and
 * subscribes to the client's events; a play event stores the match in both the client's and the
 * race's form, marks the run as a tournament, starts the recording and loads the map named by the
 * match's "Race" entry. During the run, scores and leaderboard calls are passed back to the
 * client, which relies on the match stored at the start. Money events change the stored coins, and
 * returning to the lobby leads back to the garage.
 */
#include "game/frontend/TourneyManager.h"

#include <algorithm>
#include <climits>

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
#include "tournament/connector/ArenaSDKEvent.h"
#include "tournament/connector/ReplayData.h"
#include "tournament/connector/TimeReplayPlayer.h"

namespace game {

using engine::PlayerPrefs;
namespace connector = Tolvyn::Tourney::Connector;
using connector::ArenaSDKEvent;

namespace {

// Values outside 1 to 4 become None, so the game's enum never holds a number the client added or
// left undefined.
EMatchType gameTypeOf(connector::EMatchType t) {
    const int v = static_cast<int>(t);
    return v >= 1 && v <= 4 ? static_cast<EMatchType>(v) : EMatchType::None;
}

/// The race's view of a match the client handed over.
TourneyMatch viewOf(const connector::Match& m) {
    TourneyMatch v;
    v.matchType = gameTypeOf(m.matchType);
    v.metaData = m.metadata;
    // Kept apart from the rows, because a match with an empty leaderboard is not the same as one
    // without any.
    v.hasLeaderboard = m.Leaderboard.has_value();
    if (m.Leaderboard)
        for (const auto& r : *m.Leaderboard) v.leaderboard.push_back({r.Username, r.Rank, r.Score});
    v.sortOrder = static_cast<int>(m.SortOrder);
    if (m.replayData) v.replayData = connector::ReplayData::FromWire(*m.replayData)->ToJsonText();
    return v;
}

/// A client match for a match described as the race reads it.
connector::Match clientMatchOf(const TourneyMatch& v) {
    // Stays unset unless the match has a leaderboard, so the difference between none and empty
    // survives the conversion. Scores are clamped, since the client's rows hold an int.
    std::optional<std::vector<connector::leaderBoardData>> board;
    if (v.hasLeaderboard) {
        board.emplace();
        for (const auto& r : v.leaderboard)
            board->emplace_back("", r.rank, r.name,
                                static_cast<int>(std::clamp<long long>(r.score, INT_MIN, INT_MAX)));
    }
    // Stays default-constructed when there is no replay text or the text cannot be read; the
    // failure is logged and the match can still be played.
    connector::ReplayWire replay;
    if (!v.replayData.empty()) {
        try {
            replay = connector::ReplayData::ReadWire(v.replayData);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("The opponent's run is not a replay: ") + e.what());
        }
    }
    return connector::Match("", "", v.metaData, static_cast<int>(v.matchType), v.sortOrder, 1, replay, board,
                            "", "", "", "");
}

// A plain cast would garble large scores; here 3000000000 is submitted as 2147483647.
int scoreOf(long long score) {
    return static_cast<int>(std::clamp<long long>(score, INT_MIN, INT_MAX));
}

}  // namespace

engine::Ref<TourneyManager> TourneyManager::Instance;

// Safe to ask at any time: without a manager the answer is false, and currentMatchType then gives
// None without touching the instance.
bool TourneyManager::inTournamentRun() {
    return Instance && Instance->isTounery;
}

EMatchType TourneyManager::currentMatchType() {
    return inTournamentRun() ? Instance->matchType : EMatchType::None;
}

void TourneyManager::Awake() {
    // A scene that brings its own manager must not replace the surviving one. The duplicate leaves
    // before subscribing, so its OnDestroy neither clears the instance nor detaches the first
    // one's handlers.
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
    ArenaSDKEvent& facade = ArenaSDKEvent::Instance();
    facade.InitializeArenaSdk(std::nullopt, std::nullopt, false);
    // The handlers hold a reference they test on each call instead of a bare pointer, so an event
    // that arrives after the manager is gone does nothing.
    engine::Ref<TourneyManager> self(this);
    playToken_ = facade.OnPlay.Subscribe([self](const connector::Match& m) {
        if (self) self->OnPlay(m);
    });
    backToken_ = facade.OnBackToLobby.Subscribe([self] {
        if (self) self->OnBackToLobby();
    });
    purchaseToken_ = facade.OnPurchaseRequired.Subscribe([self](int amount, const std::string& currency) {
        if (self) self->OnPurchaseRequired(amount, currency);
    });
    moneyToken_ =
        facade.UserMoneyUpdate.Subscribe([self](int amount, const std::string& currency, bool increase) {
            if (self) self->UserMoneyUpdate(amount, currency, increase);
        });
    adToken_ = facade.OnWatchAdRequired.Subscribe([self] {
        if (self) self->OnWatchAdRequired();
    });
    subscribed_ = true;
}

void TourneyManager::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
    unregisterLink();
    if (!subscribed_) return;
    subscribed_ = false;
    // Asks only for an existing event object, so tearing down does not depend on one still being
    // there.
    if (ArenaSDKEvent* facade = ArenaSDKEvent::Existing()) {
        facade->OnPlay.Unsubscribe(playToken_);
        facade->OnBackToLobby.Unsubscribe(backToken_);
        facade->OnPurchaseRequired.Unsubscribe(purchaseToken_);
        facade->UserMoneyUpdate.Unsubscribe(moneyToken_);
        facade->OnWatchAdRequired.Unsubscribe(adToken_);
    }
}

void TourneyManager::OpenUI() {
    if (engine::SceneManager::GetActiveScene().name != "garage") engine::SceneManager::LoadScene("garage");
    // A player without a stored balance starts with 250 coins. This must come before the currency
    // map, which hands the balance to the client.
    if (!PlayerPrefs::HasKey(PrefKeys::kMyCoins)) PlayerPrefs::SetInt(PrefKeys::kMyCoins, 250);
    const connector::CurrencyMap currencyMap{{"key_gems", Stored::GetInt(PrefKeys::kMyCoins)}};
    ArenaSDKEvent::Instance().OpenArenaUI(&currencyMap, "", connector::Panels::TourneyPanel);
    // The garage panel is hidden while the tournament screens are open; OnBackToLobby shows it
    // again.
    if (carSelectButton::instance && carSelectButton::instance->garagePanel)
        carSelectButton::instance->garagePanel->SetActive(false);
}

void TourneyManager::UpdateLbScore(long long score, const std::string& displayScore) {
    (void)displayScore;
    // Duels send no running score to the realtime leaderboard; their result goes through
    // SubmitScore alone.
    if (matchType == EMatchType::Duel) return;
    ArenaSDKEvent::Instance().UpdatePlayerScoreOnRealtimeLB(score);
}

void TourneyManager::SubmitScore(long long score, const std::string& displayScore) {
    ArenaSDKEvent::Instance().SubmitScore(scoreOf(score), 0, displayScore);
}

void TourneyManager::UpdateCoins(int amnt, const std::string& curreny, bool increase) {
    UserMoneyUpdate(amnt, curreny, increase);
}

// Uses the rows of the last match played, so it belongs after OnPlay. A match without a
// leaderboard gives an empty list.
void TourneyManager::InitializeRealtimeLeaderboard(bool scrollable, int recordsShown, bool disappear,
                                                   bool fullLeaderboard, int sortOrder) {
    ArenaSDKEvent::Instance().InitializeRealtimeLeaderboard(
        clientMatch.Leaderboard.value_or(std::vector<connector::leaderBoardData>{}), scrollable, recordsShown,
        disappear, fullLeaderboard, static_cast<connector::ESortOrder>(sortOrder));
}

void TourneyManager::StopRecording() {
    ArenaSDKEvent::Instance().StopRecording(std::nullopt, std::nullopt);
}

// Both overloads fill the client's form and the race's form before the shared launch: this one
// derives the race's view, the other builds the client match from it.
void TourneyManager::OnPlay(const connector::Match& match) {
    clientMatch = match;
    play(viewOf(match));
}

void TourneyManager::OnPlay(const TourneyMatch& match) {
    clientMatch = clientMatchOf(match);
    play(match);
}

// The order matters: the match, the selected car and the tournament flag are in place before the
// scene load is requested, so the code of the level can rely on them.
void TourneyManager::play(const TourneyMatch& match) {
    fianlmatchData = match;
    selectedCarOpen::carrySelectedModel();
    isTounery = true;
    // The recording begins before the level loads.
    ArenaSDKEvent::Instance().StartRecording({{"game_type", kGameType}});
    // Only a duel hands an opponent's run to the replay player, and it does so before the level
    // loads.
    if (match.matchType == EMatchType::Duel && clientMatch.replayData)
        connector::TimeReplayPlayer::Instance().SetOpponentReplayData(clientMatch.replayData);
    matchType = match.matchType;
    launchLevel(match.meta("Race"));
}

// Maps the race name to a level. The rally rows hold the zero-based number that is stored as it
// is, while the drift rows hold one-based ids: "DriftDuel" is id 16 and is stored as 15. An
// unknown name loads no scene.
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
        // Set explicitly, because an earlier drift race leaves the static flag on.
        RaceMode::isDriftMode = false;
        PlayerPrefs::SetInt(PrefKeys::kSelectedLevel, r.selected);
        engine::SceneManager::LoadScene(r.scene);
        return;
    }
    for (const auto& d : drift) {
        if (race != d.race) continue;
        if (LoadTheLevel::ins) {
            // The loader does the whole launch itself: drift flag, selected car, stored level,
            // time scale and scene.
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
    // Outside the garage the scene has to be loaded; inside it, showing the hidden panel is
    // enough, and a missing button or panel is passed over.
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
